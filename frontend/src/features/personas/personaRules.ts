import { base64 } from "../../lib/base64";

/** The id a new persona gets from its name: lower-case letters, digits and single dashes. */
export function personaIdFromName(name: string): string {
  return name
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 48);
}

/** A new id that is not taken yet: the name's id, else with "-2", "-3"… appended; "helpmate" when the name has no letters. */
export function uniquePersonaId(name: string, taken: readonly string[]): string {
  const stem = personaIdFromName(name) || "helpmate";
  if (!taken.includes(stem)) return stem;
  for (let n = 2; ; n++) {
    const candidate = `${stem}-${n}`;
    if (!taken.includes(candidate)) return candidate;
  }
}

/** The file as Base64, for sending a package in a JSON body. */
export async function fileAsBase64(file: Blob): Promise<string> {
  return base64(new Uint8Array(await file.arrayBuffer()));
}
