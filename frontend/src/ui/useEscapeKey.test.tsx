import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useEscapeKey } from "./useEscapeKey";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

function Panel({ active, onEscape }: { active: boolean; onEscape: () => void }) {
  useEscapeKey(active, onEscape);
  return <div />;
}

describe("useEscapeKey", () => {
  let root: Root | undefined;
  afterEach(() => {
    act(() => root?.unmount());
    root = undefined;
    document.body.replaceChildren();
  });
  const render = (active: boolean, onEscape: () => void) => {
    root ??= createRoot(document.body.appendChild(document.createElement("div")));
    act(() => root?.render(<Panel active={active} onEscape={onEscape} />));
  };
  const press = (key: string, on: HTMLElement = document.body) =>
    on.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));

  it.each([
    ["Escape while active closes", true, "Escape", false, 1],
    ["another key does not", true, "Enter", false, 0],
    ["Escape while inactive does not", false, "Escape", false, 0],
    ["Escape a dialog over the panel already took does not", true, "Escape", true, 0],
  ])("%s", (_, active, key, taken, calls) => {
    const onEscape = vi.fn();
    render(active, onEscape);
    const dialog = document.body.appendChild(document.createElement("div"));
    if (taken) dialog.addEventListener("keydown", (event) => event.preventDefault());
    press(key, dialog);
    expect(onEscape).toHaveBeenCalledTimes(calls);
  });

  it("stops listening once the panel is no longer active", () => {
    const onEscape = vi.fn();
    render(true, onEscape);
    render(false, onEscape);
    press("Escape");
    expect(onEscape).not.toHaveBeenCalled();
  });
});
