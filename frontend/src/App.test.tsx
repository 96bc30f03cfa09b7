import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { apiFetch, resetUnauthorizedThrottleForTesting } from "./api/client";
import { forgetRefusalForTesting } from "./api/refusals";
import { base } from "./api/addresses";
import type { StartResult } from "./features/startup/startSequence";
import * as startSequence from "./features/startup/startSequence";
import { mount } from "./test/mount";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const pending = () => new Promise<StartResult>(() => {});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  resetUnauthorizedThrottleForTesting();
  forgetRefusalForTesting();
});

describe("App start", () => {
  it("waits on the start the entry began instead of running a second one", async () => {
    const run = vi.spyOn(startSequence, "runStartSequence");
    const page = await mount(<App route={{ kind: "none" }} starting={pending()} />);
    expect(page.host.querySelector('[data-testid="boot-splash"]')).not.toBeNull();
    expect(run).not.toHaveBeenCalled();
    await page.unmount();
  });

  it("shows the reconnect splash for a refusal that came before its first render", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("{}", { status: 401 })));
    await apiFetch(`${base()}/v1/capabilities`);
    const page = await mount(<App route={{ kind: "none" }} starting={pending()} />);
    expect(page.host.querySelector('[data-testid="unauthorized-gate"]')).not.toBeNull();
    await page.unmount();
  });

  it("replaces the whole page once a refusal arrives after the first render", async () => {
    const page = await mount(<App route={{ kind: "none" }} starting={pending()} />);
    await act(async () => {
      window.dispatchEvent(new CustomEvent("taskhand:api-unauthorized"));
    });
    expect(page.host.querySelector('[data-testid="unauthorized-gate"]')).not.toBeNull();
    expect(page.host.querySelector('[data-testid="boot-splash"]')).toBeNull();
    await page.unmount();
  });

  it("keeps the start screen when nothing was refused", async () => {
    const page = await mount(<App route={{ kind: "none" }} starting={pending()} />);
    expect(page.host.querySelector('[data-testid="unauthorized-gate"]')).toBeNull();
    expect(page.host.querySelector('[data-testid="boot-splash"]')).not.toBeNull();
    await page.unmount();
  });
});

describe("a start that gave up waiting for the agent server", () => {
  const unhealthy = startSequence.unansweredStart();

  it("picks up the server's sessions once it answers, with the 5 s re-read", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    let up = false;
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string) => {
        if (!up) throw new TypeError("connection refused");
        const path = new URL(url).pathname;
        const body = path === "/v1/sessions" ? { sessions: [{ session_id: "s_late", title: "Late session", updated_at: 1 }] } : {};
        return new Response(JSON.stringify(body), { status: 200 });
      }),
    );
    try {
      const page = await mount(<App route={{ kind: "none" }} starting={Promise.resolve(unhealthy)} />);
      const listed = () => page.host.querySelector('[data-session-id="s_late"]');
      await act(async () => vi.advanceTimersByTime(5000));
      expect(listed()).toBeNull();
      up = true;
      await act(async () => vi.advanceTimersByTime(5000));
      await act(async () => undefined);
      expect(listed()).not.toBeNull();
      await page.unmount();
    } finally {
      vi.useRealTimers();
    }
  });
});
