import { useEffect, useRef } from "react";

export interface Shortcuts {
  openSettings: () => void;
  toggleNavigation: () => void;
}

/** Command (or Control) with "," opens the settings; with "b" shows or hides the navigation. */
export function shortcutFor(event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey">): keyof Shortcuts | null {
  if (!(event.metaKey || event.ctrlKey) || event.altKey) return null;
  if (event.key === ",") return "openSettings";
  if (event.key.toLowerCase() === "b") return "toggleNavigation";
  return null;
}

export function useShortcuts(shortcuts: Shortcuts): void {
  const latest = useRef(shortcuts);
  useEffect(() => {
    latest.current = shortcuts;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const which = shortcutFor(event);
      if (!which) return;
      event.preventDefault();
      latest.current[which]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
