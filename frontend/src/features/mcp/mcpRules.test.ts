import { describe, expect, it } from "vitest";
import { checkServerInput } from "./mcpRules";

describe("tool server input", () => {
  it.each([
    ["", '{"command":"x"}', "name"],
    ["files", "  ", "empty"],
    ["files", '{"command": "x",}', "json"],
    ["files", "[1, 2]", "object"],
    ["files", "null", "object"],
    ["files", '"text"', "object"],
  ])("name %j with %j fails on %s", (name, config, problem) => {
    const check = checkServerInput(name, config);
    expect(check.ok).toBe(false);
    if (!check.ok) expect(check.problem).toBe(problem);
  });

  it("passes a JSON object through as the configuration", () => {
    expect(checkServerInput("files", '{ "command": "npx", "args": ["server"] }')).toEqual({ ok: true, config: { command: "npx", args: ["server"] } });
  });
});
