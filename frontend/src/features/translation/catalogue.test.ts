import { describe, expect, it } from "vitest";
import { initialTarget, sizeInGb, storedModel, swapLanguages, TRANSLATION_LANGUAGES, TRANSLATION_MODELS } from "./catalogue";

describe("translation catalogue", () => {
  it("offers six models with their sizes in GB and 38 languages", () => {
    expect(TRANSLATION_MODELS.map((m) => `${m.name} · ${m.quantisation} ${sizeInGb(m.bytes)}`)).toEqual([
      "Hy-MT2 1.8B · Q4_K_M 1.13",
      "Hy-MT2 1.8B · Q6_K 1.47",
      "Hy-MT2 1.8B · Q8_0 1.91",
      "Hy-MT2 7B · Q4_K_M 4.62",
      "Hy-MT2 7B · Q6_K 6.16",
      "Hy-MT2 7B · Q8_0 7.98",
    ]);
    expect(new Set(TRANSLATION_LANGUAGES.map(([code]) => code)).size).toBe(38);
  });

  it.each([
    ["hy-mt2-7b-q6_k", "hy-mt2-7b-q6_k"],
    ["hy-mt2-13b", undefined],
    [null, undefined],
  ])("stored %j is %j", (stored, id) => {
    expect(storedModel(stored)?.id).toBe(id);
  });

  it("targets English for a Chinese interface, else Chinese, and never swaps a detected source", () => {
    expect(initialTarget("zh")).toBe("en");
    expect(initialTarget("ar")).toBe("zh");
    expect(swapLanguages("auto", "zh")).toEqual({ source: "auto", target: "zh" });
    expect(swapLanguages("de", "zh")).toEqual({ source: "zh", target: "de" });
  });
});
