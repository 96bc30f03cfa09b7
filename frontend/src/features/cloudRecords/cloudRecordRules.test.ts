import { describe, expect, it } from "vitest";
import { changedFields, heldByText, readAll, readConnection, type Configuration } from "./cloudRecordRules";

describe("cloud connection records", () => {
  it("names every row it can and leaves out records without an id", () => {
    const rows = readAll(
      [
        { id: "c1", connector: "slack", scope: "T1", holders: ["h-a", { id: "h-b", name: "Atlas" }, { machine_id: "m-c" }, { name: "no id" }, 7] },
        { title: "no id" },
        { id: "c2", persona: "" },
      ],
      readConnection,
    );
    expect(rows.map((r) => r.id)).toEqual(["c1", "c2"]);
    expect(rows[0]?.holders).toEqual([
      { id: "h-a", name: "h-a" },
      { id: "h-b", name: "Atlas" },
      { id: "m-c", name: "m-c" },
    ]);
    expect(rows[1]).toEqual({ id: "c2", connector: "", title: "c2", scope: "", machineId: "", holders: [] });
  });
});

describe("configuration edits", () => {
  const original: Configuration = { name: "site", repository: "acme/site", branch: "main" };
  it.each([
    [{ ...original }, {}],
    [{ ...original, branch: "release" }, { branch: "release" }],
    [{ ...original, repository: "acme/docs", branch: "" }, { repository: "acme/docs", branch: "" }],
  ])("sends only what changed (%j)", (draft, expected) => {
    expect(changedFields(original, draft)).toEqual(expected);
  });
});

describe("held_by", () => {
  it.each([
    ["site-deploy", "site-deploy"],
    [{ name: "site-deploy", id: "cfg_1" }, "site-deploy"],
    [{ email: "dana@example.com" }, "dana@example.com"],
    [{ id: "cfg_1" }, "cfg_1"],
    [[{ name: "a" }, "b", null], "a, b"],
    [null, null],
    ["", null],
    [{}, null],
    [42, null],
  ])("%j reads as %j", (heldBy, expected) => {
    expect(heldByText(heldBy)).toBe(expected);
  });
});
