import { useEffect, useRef } from "react";

/**
 * Calls `onEscape` when Escape is pressed anywhere while `active`, for a panel that is not
 * modal. It listens on the window, after the document, so a dialog or question opened over the
 * panel that already took the key (and prevented its default) closes first, alone.
 */
export function useEscapeKey(active: boolean, onEscape: () => void): void {
  const callback = useRef(onEscape);
  useEffect(() => {
    callback.current = onEscape;
  });
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      callback.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
