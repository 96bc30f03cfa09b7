// Node's own URL over the same JSON lines that url-inspect reads, printing the same answer.
import { createInterface } from "node:readline";

export const GETTERS = ["href", "origin", "protocol", "username", "password", "host", "hostname", "port",
  "pathname", "search", "hash"];

export function inspect(request) {
  try {
    const url = request.base === undefined ? new URL(request.input) : new URL(request.input, request.base);
    return Object.fromEntries(GETTERS.map((name) => [name, url[name]]));
  } catch {
    return { failure: true };
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const lines = createInterface({ input: process.stdin });
  for await (const line of lines) {
    if (line.length === 0) continue;
    process.stdout.write(JSON.stringify(inspect(JSON.parse(line))) + "\n");
  }
}
