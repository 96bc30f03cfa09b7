import { describe, expect, it } from "vitest";
import { chooseOrganisation } from "./organisation";

describe("organisation choice", () => {
  const me = { orgs: [{ id: "a" }, { id: "b" }], org_id: "a" };
  it.each([
    ["b", "b"],
    ["gone", "a"],
    [null, "a"],
  ])("stored %j picks %s", (stored, chosen) => {
    expect(chooseOrganisation(stored, me)).toBe(chosen);
  });
});
