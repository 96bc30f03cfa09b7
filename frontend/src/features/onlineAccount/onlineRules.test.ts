import { describe, expect, it } from "vitest";
import type { AccountModel } from "../../api/onlineAccount";
import { chosenAccountModel, failureKey } from "./onlineRules";

const model = (id: string): AccountModel => ({ id, available: true, reason: null, input_credits_per_1000_tokens: "1", output_credits_per_1000_tokens: "2" });

describe("online-model account rules", () => {
  it.each([
    ["signin", "signin"],
    ["service_busy", "service_busy"],
    ["region_unknown", "region_unknown"],
    ["unavailable", "unavailable"],
    ["Failed to fetch", "unavailable"],
    ["service_access", "unavailable"],
  ])("failure %s reads as %s", (failure, code) => {
    expect(failureKey(failure)).toBe(`productServices.online.failure.${code}`);
  });

  it("finds the chosen model only behind the account prefix and in the list", () => {
    const models = [model("gpt-5"), model("claude")];
    expect(chosenAccountModel(models, "brimly:claude")).toBe("claude");
    expect(chosenAccountModel(models, "claude")).toBeUndefined();
    expect(chosenAccountModel(models, "brimly:gone")).toBeUndefined();
    expect(chosenAccountModel(models, undefined)).toBeUndefined();
  });
});
