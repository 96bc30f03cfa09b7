// The engine's tooltip (an element's `title`) stays up over a control that was just used;
// taking the title away while the pointer is still there hides it, and it comes back once the
// pointer has left, unless the control has a new title by then.
const STASHED = "data-used-title";

function hideTooltip(event: Event): void {
  const control = event.target instanceof Element ? event.target.closest("[title]") : null;
  const title = control?.getAttribute("title");
  if (!control || !title) return;
  control.setAttribute(STASHED, title);
  control.removeAttribute("title");
  const restore = () => {
    const stashed = control.getAttribute(STASHED);
    control.removeAttribute(STASHED);
    if (stashed !== null && !control.hasAttribute("title")) control.setAttribute("title", stashed);
  };
  control.addEventListener("pointerleave", restore, { once: true });
  control.addEventListener("focusout", restore, { once: true });
}

/** Hides a control's tooltip as soon as it is pressed or used from the keyboard. */
export function dismissTooltipsOnUse(target: Document = document): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") hideTooltip(event);
  };
  target.addEventListener("pointerdown", hideTooltip, true);
  target.addEventListener("keydown", onKey, true);
  return () => {
    target.removeEventListener("pointerdown", hideTooltip, true);
    target.removeEventListener("keydown", onKey, true);
  };
}
