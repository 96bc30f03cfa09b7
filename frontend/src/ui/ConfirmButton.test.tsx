import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { ConfirmButton } from "./Form";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

function button(host: HTMLElement, name: string): HTMLButtonElement {
  const found = [...host.querySelectorAll("button")].find((b) => b.textContent === name);
  if (!found) throw new Error(`no button ${name}`);
  return found;
}

describe("ConfirmButton", () => {
  it("keeps keyboard focus on the question and back on the button when the user keeps the item", async () => {
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    let confirmed = 0;
    await act(async () =>
      root.render(<ConfirmButton label="Remove" keepLabel="Keep" question="Remove it?" onConfirm={() => confirmed++} />),
    );
    button(host, "Remove").focus();
    await act(async () => button(host, "Remove").click());
    expect(document.activeElement).toBe(button(host, "Keep"));
    await act(async () => button(host, "Keep").click());
    expect(document.activeElement).toBe(button(host, "Remove"));
    expect(confirmed).toBe(0);
    await act(async () => button(host, "Remove").click());
    const confirm = [...host.querySelectorAll("button")].find((b) => b.classList.contains("danger"));
    await act(async () => confirm?.click());
    expect(confirmed).toBe(1);
    expect(document.activeElement).toBe(button(host, "Remove"));
    await act(async () => root.unmount());
    host.remove();
  });

  it("closes the question on Escape without confirming and hands the focus back", async () => {
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    let confirmed = 0;
    await act(async () => root.render(<ConfirmButton label="Remove" keepLabel="Keep" question="Remove it?" onConfirm={() => confirmed++} />));
    await act(async () => button(host, "Remove").click());
    await act(async () => button(host, "Keep").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(host.querySelector("[role=group]")).toBeNull();
    expect(document.activeElement).toBe(button(host, "Remove"));
    expect(confirmed).toBe(0);
    await act(async () => root.unmount());
    host.remove();
  });
});
