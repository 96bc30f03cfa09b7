import { afterEach, describe, expect, it } from "vitest";
import { readSectionFlags, shownSection, visibleSections } from "./sections";

afterEach(() => localStorage.clear());

describe("the persona feature switch", () => {
  it.each([
    [null, true],
    ["1", true],
    ["0", false],
    ["yes", true],
  ])("stored %j shows the persona screens: %j", (stored, on) => {
    if (stored !== null) localStorage.setItem("vyx.flag.personas", stored);
    const flags = readSectionFlags();
    expect(flags.personas).toBe(on);
    expect(visibleSections(flags).includes("personas")).toBe(on);
    expect(shownSection("personas", flags)).toBe(on ? "personas" : "appearance");
    expect(shownSection("memory", flags)).toBe("memory");
  });
});
