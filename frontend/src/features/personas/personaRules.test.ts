import { describe, expect, it } from "vitest";
import { fileAsBase64, personaIdFromName, uniquePersonaId } from "./personaRules";

describe("persona ids", () => {
  it.each([
    ["Site builder", "site-builder"],
    ["  Café  Critic! ", "cafe-critic"],
    ["Ünïcode ✓ test", "unicode-test"],
    ["研究员", ""],
  ])("%j becomes %j", (name, id) => {
    expect(personaIdFromName(name)).toBe(id);
  });

  it("never takes an id that exists", () => {
    expect(uniquePersonaId("Researcher", ["researcher", "researcher-2"])).toBe("researcher-3");
    expect(uniquePersonaId("研究员", [])).toBe("helpmate");
  });
});

describe("packages in Base64", () => {
  it("encodes bytes beyond one chunk without loss", async () => {
    const bytes = new Uint8Array(70_000).map((_, i) => i % 256);
    const decoded = Uint8Array.from(atob(await fileAsBase64(new Blob([bytes]))), (c) => c.charCodeAt(0));
    expect(decoded).toEqual(bytes);
  });
});
