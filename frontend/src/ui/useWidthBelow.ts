import { useEffect, useState, type RefObject } from "react";

/** Whether the element's parent is narrower than `limit` pixels, followed as it resizes. */
export function useParentWidthBelow(child: RefObject<HTMLElement | null>, limit: number): boolean {
  const [below, setBelow] = useState(false);
  useEffect(() => {
    const parent = child.current?.parentElement;
    if (!parent || typeof ResizeObserver === "undefined") return;
    const measure = () => setBelow(parent.getBoundingClientRect().width < limit);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(parent);
    return () => observer.disconnect();
  }, [child, limit]);
  return below;
}
