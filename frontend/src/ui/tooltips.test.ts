import { afterEach, describe, expect, it } from "vitest";
import { dismissTooltipsOnUse } from "./tooltips";

describe("tooltips", () => {
  let stop = () => {};
  afterEach(() => {
    stop();
    document.body.replaceChildren();
  });
  const control = (title: string) => {
    const button = document.createElement("button");
    button.title = title;
    button.append(document.createElement("span"));
    document.body.append(button);
    stop = dismissTooltipsOnUse();
    return button;
  };

  it.each([
    ["a press", (b: HTMLElement) => b.firstChild?.dispatchEvent(new Event("pointerdown", { bubbles: true }))],
    ["Enter", (b: HTMLElement) => b.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))],
  ])("%s hides the title until the pointer leaves", (_, use) => {
    const button = control("Hide panes");
    use(button);
    expect(button.hasAttribute("title")).toBe(false);
    button.dispatchEvent(new Event("pointerleave"));
    expect(button.title).toBe("Hide panes");
  });

  it("keeps a title the control was given meanwhile", () => {
    const button = control("Hide panes");
    button.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    button.title = "Show panes";
    button.dispatchEvent(new Event("pointerleave"));
    expect(button.title).toBe("Show panes");
  });

  it("leaves other keys and untitled elements alone", () => {
    const button = control("Hide panes");
    button.dispatchEvent(new KeyboardEvent("keydown", { key: "a", bubbles: true }));
    expect(button.title).toBe("Hide panes");
    document.body.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(button.title).toBe("Hide panes");
  });
});
