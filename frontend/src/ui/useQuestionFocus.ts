import { useEffect, useRef } from "react";

/**
 * Keyboard focus for a question asked in place ("Delete this?"): when it opens, focus goes to
 * its safe choice; when it closes, back to the control that asked it, so focus is never
 * dropped on the page. Nothing moves on the first render.
 */
export function useQuestionFocus(open: boolean) {
  const opener = useRef<HTMLButtonElement>(null);
  const safeChoice = useRef<HTMLButtonElement>(null);
  const before = useRef(open);
  useEffect(() => {
    if (before.current === open) return;
    before.current = open;
    (open ? safeChoice : opener).current?.focus();
  }, [open]);
  return { opener, safeChoice };
}
