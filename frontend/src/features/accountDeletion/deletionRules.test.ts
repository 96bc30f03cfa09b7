import { describe, expect, it } from "vitest";
import { deadline, signedInAccountId } from "./deletionRules";

describe("account deletion rules", () => {
  it.each([
    [{ signed_in: true, account_id: "acct-1", user_id: "u-1" }, "acct-1"],
    [{ signed_in: true, user_id: "u-1" }, "u-1"],
    [{ signed_in: true, account_id: "" }, undefined],
    [{ signed_in: true, account_id: 7 }, undefined],
    [null, undefined],
  ])("the account of %j is %s", (status, id) => {
    expect(signedInAccountId(status)).toBe(id);
  });

  it("shows a deadline as a date, and anything else as it came", () => {
    expect(deadline("2027-01-18T12:00:00Z", "en")).toBe("January 18, 2027");
    expect(deadline("in 30 days", "en")).toBe("in 30 days");
  });
});
