import { act, useState } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ViewBoundary } from "./ViewBoundary";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let broken = true;
function Fragile({ label }: { label: unknown }) {
  // A reply value of the wrong shape drawn as a child is what throws in a real view.
  return <p>{broken ? (label as string) : "drawn"}</p>;
}

function Frame({ resetKey }: { resetKey: string }) {
  const [clicks, setClicks] = useState(0);
  return (
    <>
      <button type="button" onClick={() => setClicks((n) => n + 1)} data-testid="nav">
        {clicks}
      </button>
      <ViewBoundary name="conversation" resetKey={resetKey}>
        <Fragile label={{ name: "not text" }} />
      </ViewBoundary>
    </>
  );
}

afterEach(() => {
  broken = true;
  vi.restoreAllMocks();
});

describe("ViewBoundary", () => {
  it("keeps a view's fault inside the view; the rest stays usable and the view can be drawn again", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    // React reports the caught fault to the window as well; the test expects it.
    const quiet = (event: ErrorEvent) => event.preventDefault();
    window.addEventListener("error", quiet);
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    await act(async () => root.render(<Frame resetKey="a" />));
    const failed = host.querySelector('[data-testid="view-failed"]');
    expect(failed?.getAttribute("data-view")).toBe("conversation");
    expect(failed?.getAttribute("role")).toBe("alert");

    const nav = host.querySelector<HTMLButtonElement>('[data-testid="nav"]');
    await act(async () => nav?.click());
    expect(nav?.textContent).toBe("1");

    broken = false;
    await act(async () => failed?.querySelector("button")?.click());
    expect(host.textContent).toContain("drawn");

    broken = true;
    await act(async () => root.render(<Frame resetKey="b" />));
    expect(host.querySelector('[data-testid="view-failed"]')).not.toBeNull();
    broken = false;
    await act(async () => root.render(<Frame resetKey="c" />));
    expect(host.textContent).toContain("drawn");
    await act(async () => root.unmount());
    host.remove();
    window.removeEventListener("error", quiet);
  });
});
