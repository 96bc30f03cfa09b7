import { describe, expect, it } from "vitest";
import { resolveLanguage, textDirection } from "../i18n/language";
import { derivePlatform, osMajorVersion, platformFromUserAgent } from "./platform";
import { titlebarLayout } from "./titlebar";
import { pressStartsDrag } from "./drag";
import { shortcutFor } from "../features/frame/useShortcuts";

describe("platform", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "linux"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["DARWIN MAC", "macos"],
    ["", "linux"],
  ])("%s is %s", (ua, platform) => {
    expect(platformFromUserAgent(ua)).toBe(platform);
  });

  it("prefers the injected platform and ignores an empty one", () => {
    expect(derivePlatform("linux", "Macintosh")).toBe("linux");
    expect(derivePlatform("", "Macintosh")).toBe("macos");
    expect(derivePlatform(undefined, "Windows")).toBe("windows");
  });

  it.each([
    ["26.1", 26],
    ["15.6", 15],
    ["12", 12],
    ["", 0],
    [undefined, 0],
    ["x.1", 0],
  ])("major version of %j is %d", (text, major) => {
    expect(osMajorVersion(text)).toBe(major);
  });
});

describe("title bar layout", () => {
  const base = { desktop: true, platform: "macos" as const, osMajor: 15, search: "" };
  it.each([
    [{ ...base, osMajor: 26 }, { overlay: true, macos26: true, simulatedButtons: false }],
    [base, { overlay: true, macos26: false, simulatedButtons: false }],
    [{ ...base, osMajor: 0 }, { overlay: true, macos26: false, simulatedButtons: false }],
    [{ ...base, platform: "linux" as const }, { overlay: false, macos26: false, simulatedButtons: false }],
    [{ ...base, platform: "linux" as const, search: "?native" }, { overlay: true, macos26: false, simulatedButtons: false }],
    [{ ...base, desktop: false, platform: "linux" as const, search: "?overlay=26" }, { overlay: true, macos26: true, simulatedButtons: true }],
    [{ ...base, desktop: true, platform: "linux" as const, search: "?overlay" }, { overlay: false, macos26: false, simulatedButtons: false }],
  ])("%j", (inputs, layout) => {
    expect(titlebarLayout(inputs)).toEqual(layout);
  });
});

describe("language", () => {
  it.each([
    ["de", ["fr-FR"], "de"],
    ["xx", ["fr-FR", "en"], "fr"],
    [null, ["pt-BR", "zh_CN"], "zh"],
    [null, ["AR-eg"], "ar"],
    [null, ["pt"], "en"],
    [null, [], "en"],
  ])("stored %j with %j gives %s", (stored, preferred, language) => {
    expect(resolveLanguage(stored, preferred)).toBe(language);
  });

  it("writes right to left only for Arabic", () => {
    expect(textDirection("ar")).toBe("rtl");
    expect(textDirection("de")).toBe("ltr");
  });
});

describe("window drag", () => {
  function surface(html: string): HTMLElement {
    const root = document.createElement("div");
    root.innerHTML = html;
    document.body.append(root);
    return root;
  }

  it("starts only for the primary button, in desktop mode, outside controls", () => {
    const root = surface('<div id="bar"><span id="text">t</span><button id="b"><svg id="icon"></svg></button><div role="menuitem" id="m"></div></div>');
    const at = (id: string) => root.querySelector(`#${id}`);
    expect(pressStartsDrag({ button: 0, target: at("text") }, true)).toBe(true);
    expect(pressStartsDrag({ button: 2, target: at("text") }, true)).toBe(false);
    expect(pressStartsDrag({ button: 0, target: at("text") }, false)).toBe(false);
    expect(pressStartsDrag({ button: 0, target: at("icon") }, true)).toBe(false);
    expect(pressStartsDrag({ button: 0, target: at("m") }, true)).toBe(false);
    root.remove();
  });
});

describe("keyboard shortcuts", () => {
  const key = (k: string, mods: Partial<{ metaKey: boolean; ctrlKey: boolean; altKey: boolean }>) => ({
    key: k,
    metaKey: false,
    ctrlKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    [key(",", { metaKey: true }), "openSettings"],
    [key(",", { ctrlKey: true }), "openSettings"],
    [key("b", { ctrlKey: true }), "toggleNavigation"],
    [key("B", { metaKey: true }), "toggleNavigation"],
    [key("b", {}), null],
    [key(",", { ctrlKey: true, altKey: true }), null],
  ])("%j", (event, shortcut) => {
    expect(shortcutFor(event)).toBe(shortcut);
  });
});
