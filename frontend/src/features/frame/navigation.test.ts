import { describe, expect, it } from "vitest";
import { hashForView } from "./navigation";

describe("hash of a view the user navigates to", () => {
  it.each([
    [{ kind: "conversation" } as const, "abc", false, "#/s/abc"],
    [{ kind: "conversation" } as const, undefined, false, ""],
    [{ kind: "settings", section: "appearance" } as const, "abc", false, "#/settings/general"],
    [{ kind: "settings", section: "personas" } as const, "abc", false, "#/settings/helpmates"],
    [{ kind: "settings", section: "machines" } as const, "abc", false, "#/settings/machines"],
    [{ kind: "tools", page: "menu" } as const, "abc", false, "#/tools"],
    [{ kind: "tools", page: "studio" } as const, "abc", false, "#/tools/studio"],
    [{ kind: "automations" } as const, "abc", false, "#/automations"],
    [{ kind: "settings", section: "models", modelId: "a/b:1" } as const, "abc", false, "#/settings/models?m=a%2Fb%3A1"],
    [{ kind: "conversation" } as const, "abc", true, null],
    [{ kind: "settings", section: "voice" } as const, "abc", true, null],
  ])("%j (session %s, approval pending %s)", (view, session, pending, hash) => {
    expect(hashForView(view, session, pending)).toBe(hash);
  });
});
