import { afterEach, describe, expect, it, vi } from "vitest";
import type { ServerEvent } from "../../ws/frames";
import { createDeltaBatcher } from "./deltaBatcher";

const ev = (type: string, text?: string): ServerEvent => ({ type, data: text === undefined ? {} : { text } });

afterEach(() => vi.useRealTimers());

describe("createDeltaBatcher", () => {
  it("joins the deltas of a frame and keeps them in order with the other events", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    const seen: ServerEvent[] = [];
    const batch = createDeltaBatcher((e) => seen.push(e));
    for (const e of [ev("reasoning_delta", "Let me "), ev("reasoning_delta", "think."), ev("assistant_delta", "Hel"), ev("assistant_delta", "lo")]) batch.push(e);
    expect(seen).toEqual([]);
    vi.advanceTimersToNextFrame();
    expect(seen).toEqual([ev("reasoning_delta", "Let me think."), ev("assistant_delta", "Hello")]);

    batch.push(ev("assistant_delta", " there"));
    batch.push(ev("assistant_message", "Hello there"));
    expect(seen.slice(2)).toEqual([ev("assistant_delta", " there"), ev("assistant_message", "Hello there")]);
  });

  it("hands deltas on without a frame, as in a hidden window", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const win = { requestAnimationFrame: () => 1, cancelAnimationFrame: () => undefined, setTimeout, clearTimeout } as unknown as Window;
    const seen: ServerEvent[] = [];
    const batch = createDeltaBatcher((e) => seen.push(e), win);
    batch.push(ev("assistant_delta", "a"));
    vi.advanceTimersByTime(100);
    expect(seen).toEqual([ev("assistant_delta", "a")]);
  });

  it("drops what it holds once cancelled", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    const seen: ServerEvent[] = [];
    const batch = createDeltaBatcher((e) => seen.push(e));
    batch.push(ev("assistant_delta", "partial"));
    batch.cancel();
    vi.advanceTimersByTime(200);
    expect(seen).toEqual([]);
  });
});
