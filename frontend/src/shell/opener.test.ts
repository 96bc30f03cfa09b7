import { afterEach, describe, expect, it, vi } from "vitest";
import { legalPageUrl } from "../config";
import { openExternal } from "./opener";
import { listenShellEvent } from "./shellEvents";

afterEach(() => {
  delete window.__BRIMLY__;
  vi.restoreAllMocks();
});

describe("outside pages", () => {
  it("go through the shell's opener when it works", async () => {
    const openUrl = vi.fn(async () => undefined);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    window.__BRIMLY__ = { opener: { openUrl } };
    await openExternal("https://example.org/help");
    expect(openUrl).toHaveBeenCalledWith("https://example.org/help");
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    ["no page API", undefined],
    ["a failing opener", { opener: { openUrl: async () => Promise.reject(new Error("denied")) } }],
  ])("open in a new tab with %s", async (_, api) => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    if (api) window.__BRIMLY__ = api;
    await openExternal("https://example.org/help");
    expect(open).toHaveBeenCalledWith("https://example.org/help", "_blank", "noopener,noreferrer");
  });

  it.each([
    ["privacy", "en", "https://brimly.example/privacy"],
    ["terms", "de", "https://brimly.example/de/terms"],
    ["privacy", "ar", "https://brimly.example/ar/privacy"],
  ] as const)("%s in %s", (page, language, url) => {
    expect(legalPageUrl(page, language)).toBe(url);
  });
});

describe("shell events", () => {
  it("is a no-op without the page API", async () => {
    const stop = await listenShellEvent("dictation-download-progress", () => undefined);
    expect(stop()).toBeUndefined();
  });

  it("hands each payload to the handler", async () => {
    const handler = vi.fn();
    const unlisten = vi.fn();
    window.__BRIMLY__ = {
      event: {
        listen: async (_name, callback) => {
          callback({ payload: { downloaded_bytes: 5, total_bytes: 10 } });
          return unlisten;
        },
      },
    };
    const stop = await listenShellEvent("dictation-download-progress", handler);
    expect(handler).toHaveBeenCalledWith({ downloaded_bytes: 5, total_bytes: 10 });
    stop();
    expect(unlisten).toHaveBeenCalled();
  });
});
