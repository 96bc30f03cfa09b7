import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { useLoader } from "./useLoader";

declare global {
  // Lets React's act() know it runs in a test.
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const signals: AbortSignal[] = [];
const never = (signal: AbortSignal) => {
  signals.push(signal);
  return new Promise<string>(() => undefined);
};

function Probe({ id }: { id: string }) {
  useLoader(never, id);
  return null;
}

afterEach(() => {
  signals.length = 0;
});

describe("useLoader", () => {
  it("aborts a load that a newer one replaces, and the last one when the view closes", async () => {
    const root = createRoot(document.createElement("div"));
    await act(async () => root.render(<Probe id="a" />));
    await act(async () => root.render(<Probe id="b" />));
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
    await act(async () => root.unmount());
    expect(signals.map((s) => s.aborted)).toEqual([true, true]);
  });
});
