import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TranslationState } from "../../api/translation";
import { TRANSLATION_POLL_MS, useTranslationState } from "./useTranslationState";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// Each read waits until the test answers it.
const answers: ((state: TranslationState) => void)[] = [];
vi.mock("../../api/translation", () => ({
  getTranslationState: () => new Promise<TranslationState>((resolve) => answers.push(resolve)),
}));

function Probe() {
  useTranslationState();
  return null;
}

describe("translation state reads", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    answers.length = 0;
  });

  it("reads at once and every 1.5 s, never beside a read that still runs, and stops when the view closes", async () => {
    const root = createRoot(document.createElement("div"));
    await act(async () => root.render(<Probe />));
    expect(answers).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(TRANSLATION_POLL_MS * 3));
    expect(answers).toHaveLength(1);
    await act(async () => answers[0]!({ models: {}, busy: false }));
    await act(async () => vi.advanceTimersByTimeAsync(TRANSLATION_POLL_MS));
    expect(answers).toHaveLength(2);
    await act(async () => answers[1]!({ models: {}, busy: false }));
    await act(async () => vi.advanceTimersByTimeAsync(TRANSLATION_POLL_MS));
    expect(answers).toHaveLength(3);
    await act(async () => root.unmount());
    await act(async () => vi.advanceTimersByTimeAsync(TRANSLATION_POLL_MS * 4));
    expect(answers).toHaveLength(3);
  });
});
