import { describe, expect, it } from "vitest";
import { idOf, listFromText, readFilters, readInstallations, readSlackStatus, settingLabel, withHiddenField } from "./records";

describe("provider records", () => {
  it.each([
    ["text", "T01", "T01"],
    ["number", 4401, "4401"],
    ["empty text", "", undefined],
    ["not a number", Number.NaN, undefined],
    ["object", { id: 1 }, undefined],
  ])("reads an id given as %s", (_kind, value, expected) => {
    expect(idOf(value)).toBe(expected);
  });

  it("drops entries it could not send back and names the rest", () => {
    const status = readSlackStatus({
      connected: true,
      workspaces: [{ id: "T01", name: "Lumen" }, { name: "no id" }, "T02", { id: "T03" }],
      approval_owners: [{ user_id: "U1", name: "" }, { id: "U2" }],
    });
    expect(status).toEqual({
      connected: true,
      workspaces: [
        { id: "T01", name: "Lumen" },
        { id: "T03", name: "T03" },
      ],
      owners: [{ user_id: "U1", name: "U1" }],
    });
    expect(readSlackStatus({ workspaces: "T01" })).toEqual({ connected: false, workspaces: [], owners: [] });
  });

  it("tells an installation on every repository from a counted selection", () => {
    const read = readInstallations({
      installations: [
        { id: 1, account: "org", repository_selection: "all", repositories: 3 },
        { id: 2, account: "me", repository_selection: "selected", repositories: 0 },
        { id: 3, repositories: -1 },
      ],
    });
    expect(read.map((i) => [i.id, i.account, i.repositories])).toEqual([
      ["1", "org", "all"],
      ["2", "me", 0],
      ["3", "3", null],
    ]);
  });

  it("edits only the Gmail settings it can send back unchanged in kind", () => {
    const filters = readFilters({ filters: { skip: true, label: "Work", senders: ["a@x"], depth: 3, mixed: ["a", 1], nested: {} } });
    expect(filters).toEqual([
      ["skip", true],
      ["label", "Work"],
      ["senders", ["a@x"]],
    ]);
    expect(readFilters({ filters: ["skip"] })).toEqual([]);
  });

  it.each([
    ["a@x, b@y", ["a@x", "b@y"]],
    ["a@x\n b@y ,,", ["a@x", "b@y"]],
    ["  ", []],
  ])("turns the typed list %j into entries", (typed, expected) => {
    expect(listFromText(typed)).toEqual(expected);
  });

  it("adds a hidden field once, trimmed, and leaves the list as it was otherwise", () => {
    const list = ["phone"];
    expect(withHiddenField(list, " email ")).toEqual(["phone", "email"]);
    expect(withHiddenField(list, "phone")).toBe(list);
    expect(withHiddenField(list, "  ")).toBe(list);
  });

  it.each([
    ["skip_promotions", "Skip promotions"],
    ["unread-only", "Unread only"],
    ["___", "___"],
  ])("labels the setting %s", (key, label) => {
    expect(settingLabel(key)).toBe(label);
  });
});
