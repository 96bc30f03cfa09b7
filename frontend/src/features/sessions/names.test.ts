import { describe, expect, it } from "vitest";
import { namesFrom } from "./names";

const names = namesFrom(
  [
    { session_id: "s_site_nav", title: "Fix the site navigation" },
    { session_id: "s_untitled", title: "  " },
  ],
  [
    { id: "m-atlas", name: "Atlas workstation", connected: true },
    { id: "cloud:m-7", name: "Render box", connected: false, origin: "cloud" },
  ],
);

describe("names of ids", () => {
  it.each([
    ["s_site_nav", "Fix the site navigation"],
    ["s_untitled", "s_untitled"],
    ["s_unknown", "s_unknown"],
  ])("session %s reads %s", (id, expected) => expect(names.sessionTitle(id)).toBe(expected));

  it.each([
    ["m-atlas", "Atlas workstation"],
    ["cloud:m-7", "Render box"],
    ["m-7", "Render box"],
    ["m-gone", "m-gone"],
  ])("machine %s reads %s", (id, expected) => expect(names.machineName(id)).toBe(expected));
});
