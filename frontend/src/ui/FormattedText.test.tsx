import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FormattedText } from "./FormattedText";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.replaceChildren();
  delete window.__BRIMLY__;
  vi.restoreAllMocks();
});

function show(text: string): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<FormattedText text={text} />));
  return host;
}

describe("FormattedText", () => {
  it("opens a link through the shell's opener and never navigates the page", async () => {
    const openUrl = vi.fn(async () => undefined);
    window.__BRIMLY__ = { opener: { openUrl } };
    const host = show("Read [the guide](https://example.com/guide).");
    const link = host.querySelector("a")!;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    act(() => link.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(openUrl).toHaveBeenCalledWith("https://example.com/guide"));
  });

  it("keeps a middle click from opening a page of its own", () => {
    const openUrl = vi.fn(async () => undefined);
    window.__BRIMLY__ = { opener: { openUrl } };
    const link = show("[x](https://example.com/)").querySelector("a")!;
    const middle = new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 });
    act(() => link.dispatchEvent(middle));
    expect(middle.defaultPrevented).toBe(true);
    expect(openUrl).not.toHaveBeenCalled();
  });

  it("parses a finished block once while the text after it grows", async () => {
    const render = await import("./markdown/renderMarkdown");
    const parse = vi.spyOn(render, "renderMarkdown");
    const host = show("First paragraph.\n\nSecond");
    act(() => root!.render(<FormattedText text={"First paragraph.\n\nSecond grows"} />));
    act(() => root!.render(<FormattedText text={"First paragraph.\n\nSecond grows more"} />));
    expect(parse.mock.calls.map(([source]) => source)).toEqual(["First paragraph.\n", "Second", "Second grows", "Second grows more"]);
    expect(host.querySelectorAll("p")).toHaveLength(2);
  });
});
