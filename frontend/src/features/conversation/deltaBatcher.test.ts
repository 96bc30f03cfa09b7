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

  it("draws a growing reply at most once every gap, the first piece at the next frame", () => {
    const frames: ((at: number) => void)[] = [];
    const win = {
      requestAnimationFrame: (run: (at: number) => void) => frames.push(run),
      cancelAnimationFrame: () => undefined,
      setTimeout: () => 0,
      clearTimeout: () => undefined,
    } as unknown as Window;
    const seen: string[] = [];
    const batch = createDeltaBatcher((e) => seen.push(String(e.data.text)), win);
    let now = 1000;
    const nextFrame = () => {
      now += 1000 / 60;
      frames.splice(0).forEach((run) => run(now));
    };
    batch.push(ev("assistant_delta", "a"));
    nextFrame();
    expect(seen).toEqual(["a"]);
    batch.push(ev("assistant_delta", "b"));
    nextFrame();
    batch.push(ev("assistant_delta", "c"));
    expect(seen).toEqual(["a"]);
    nextFrame();
    expect(seen).toEqual(["a", "bc"]);
    // Whatever else arrives hands the held text on at once.
    batch.push(ev("assistant_delta", "d"));
    batch.push(ev("assistant_message", "abcd"));
    expect(seen).toEqual(["a", "bc", "d", "abcd"]);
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
