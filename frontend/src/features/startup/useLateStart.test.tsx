import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it, vi } from "vitest";
import type { Route } from "../../routes/hash";
import { unansweredStart, type StartResult } from "./startSequence";
import { useLateStart } from "./useLateStart";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const base = unansweredStart();
const route: Route = { kind: "none" };

async function probe(start: StartResult, answering: boolean, run: (route: Route) => Promise<StartResult>) {
  const seen: StartResult[] = [];
  function Probe({ answering }: { answering: boolean }) {
    seen.push(useLateStart(start, answering, route, run));
    return null;
  }
  const host = document.createElement("div");
  const root = createRoot(host);
  await act(async () => root.render(<Probe answering={answering} />));
  return {
    seen,
    rerender: (next: boolean) => act(async () => root.render(<Probe answering={next} />)),
    unmount: () => act(async () => root.unmount()),
  };
}

describe("useLateStart", () => {
  const late: StartResult = { ...base, healthy: true, model: "qwen3:8b", capabilities: { cloudMode: false, wallet: false } };

  it("runs the start again once a server that was not answering answers, and uses its result", async () => {
    const run = vi.fn(async () => late);
    const page = await probe(base, false, run);
    expect(run).not.toHaveBeenCalled();
    expect(page.seen.at(-1)).toBe(base);
    await page.rerender(true);
    expect(run).toHaveBeenCalledTimes(1);
    expect(page.seen.at(-1)).toBe(late);
    await page.rerender(true);
    expect(run).toHaveBeenCalledTimes(1);
    await page.unmount();
  });

  it.each([
    ["a healthy start", { ...base, healthy: true }, true],
    ["a server still not answering", base, false],
  ])("keeps the start as it is for %s", async (_, start, answering) => {
    const run = vi.fn(async () => late);
    const page = await probe(start, answering, run);
    expect(run).not.toHaveBeenCalled();
    expect(page.seen.at(-1)).toBe(start);
    await page.unmount();
  });

  it("keeps the first start when the second one gave up too", async () => {
    const page = await probe(base, true, async () => base);
    expect(page.seen.at(-1)).toBe(base);
    await page.unmount();
  });
});
