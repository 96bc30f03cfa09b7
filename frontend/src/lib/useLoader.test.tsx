import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { request } from "../api/request";
import { useLoader, useSave } from "./useLoader";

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
  vi.unstubAllGlobals();
});

let outcome: boolean | undefined;
function SaveProbe() {
  const { save, error } = useSave();
  return (
    <button type="button" onClick={() => void save(() => request("http://127.0.0.1:8765/v1/x", "POST", {})).then((done) => (outcome = done))}>
      {error ?? ""}
    </button>
  );
}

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

describe("useSave", () => {
  it.each([
    ["a failure status with a body that is not JSON", 500, "Internal Server Error", false, "forms.failed"],
    ["a failure status with the reply's error", 503, JSON.stringify({ error: "busy" }), false, "busy"],
    ["ok false", 400, JSON.stringify({ ok: false, error: "bad name" }), false, "bad name"],
    ["a failure status with ok true", 500, JSON.stringify({ ok: true }), true, ""],
    ["a success without JSON", 200, "done", true, ""],
  ])("%s", async (_name, status, body, saved, shown) => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response(body, { status })));
    outcome = undefined;
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<SaveProbe />));
    await act(async () => host.querySelector("button")?.click());
    expect(outcome).toBe(saved);
    expect(host.textContent).toBe(shown);
    await act(async () => root.unmount());
  });
});
