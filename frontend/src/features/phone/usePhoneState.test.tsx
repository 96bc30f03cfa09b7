import { act, useEffect } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PhoneState } from "../../api/phone";
import { PHONE_POLL_MS } from "./phoneRules";
import { usePhoneState } from "./usePhoneState";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// Each read waits until the test answers it.
const answers: { resolve: (state: PhoneState) => void; reject: (error: Error) => void }[] = [];
vi.mock("../../api/phone", () => ({
  getPhoneState: () => new Promise<PhoneState>((resolve, reject) => answers.push({ resolve, reject })),
}));

let shown: ReturnType<typeof usePhoneState> | null = null;
const see = (state: ReturnType<typeof usePhoneState>) => (shown = state);
function Probe() {
  const state = usePhoneState();
  useEffect(() => void see(state));
  return null;
}
const EMPTY: PhoneState = { addresses: [], devices: [] };

describe("phone state reads", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    answers.length = 0;
  });

  it("reads at once and 2.5 s after each read ends; a read asked for meanwhile follows the running one; none after the view closes", async () => {
    const root = createRoot(document.createElement("div"));
    await act(async () => root.render(<Probe />));
    expect(answers).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(PHONE_POLL_MS * 2));
    expect(answers).toHaveLength(1);
    await act(async () => answers[0]!.reject(new Error("")));
    expect(shown?.error).toBe("Connection unavailable");
    await act(async () => vi.advanceTimersByTimeAsync(PHONE_POLL_MS - 1));
    expect(answers).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(answers).toHaveLength(2);

    // An action's read while one runs: it follows at once, not beside it and not 2.5 s later.
    act(() => shown!.read());
    expect(answers).toHaveLength(2);
    await act(async () => answers[1]!.resolve(EMPTY));
    expect(answers).toHaveLength(3);
    expect(shown?.error).toBeNull();

    await act(async () => root.unmount());
    await act(async () => answers[2]!.resolve(EMPTY));
    await act(async () => vi.advanceTimersByTimeAsync(PHONE_POLL_MS * 4));
    expect(answers).toHaveLength(3);
  });
});
