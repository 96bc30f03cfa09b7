import { describe, expect, it } from "vitest";
import { parseHash, settingsHash, settingsSectionFromAddress } from "./hash";

describe("hash routes", () => {
  it.each([
    ["#/s/abc_DEF-12", { kind: "session", sessionId: "abc_DEF-12" }],
    ["#/s/bad id", { kind: "none" }],
    ["#/settings", { kind: "settings", section: "appearance" }],
    ["#/settings/", { kind: "settings", section: "appearance" }],
    ["#/settings/general", { kind: "settings", section: "appearance" }],
    ["#/settings/helpmates", { kind: "settings", section: "personas" }],
    ["#/settings/machines", { kind: "settings", section: "machines" }],
    ["#/settings/nonsense", { kind: "settings", section: "appearance" }],
    ["#/settings/models?m=qwen%2F7b", { kind: "settings", section: "models", modelId: "qwen/7b" }],
    ["#/settings/models?m=%E0", { kind: "settings", section: "models" }],
    ["#/settings/models?m=%", { kind: "settings", section: "models" }],
    ["#/tools", { kind: "tools", page: "menu" }],
    ["#/tools/studio", { kind: "tools", page: "studio" }],
    ["#/tools/hermes", { kind: "tools", page: "hermes" }],
    ["#/approve/AB12-CD34", { kind: "approve", deviceCode: "AB12-CD34" }],
    ["#/approve/AB_12", { kind: "none" }],
    ["#/inbox", { kind: "inbox" }],
    ["#/inbox/x", { kind: "none" }],
    ["#/automations", { kind: "automations" }],
    ["#/automations/x", { kind: "none" }],
    ["", { kind: "none" }],
  ])("%s", (hash, route) => {
    expect(parseHash(hash)).toEqual(route);
  });

  it("maps every address section name", () => {
    const names = ["general", "voice", "account", "models", "translation", "tools", "context", "skills", "memory"];
    expect(names.map(settingsSectionFromAddress)).toEqual([
      "appearance", "voice", "account", "models", "translation", "tools", "context", "skills", "memory",
    ]);
    const more = ["helpmates", "machines", "connectors", "customization", "slack", "github", "personas", "constructor"];
    expect(more.map(settingsSectionFromAddress)).toEqual([
      "personas", "machines", "connectors", "customization", "slack", "github", "appearance", "appearance",
    ]);
  });

  it("writes the address names back", () => {
    expect(settingsHash("appearance")).toBe("#/settings/general");
    expect(settingsHash("personas")).toBe("#/settings/helpmates");
    expect(settingsHash("voice")).toBe("#/settings/voice");
  });
});
