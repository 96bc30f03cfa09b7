import { readStorage, STORAGE_KEYS } from "./storage";

export type ThemePreference = "light" | "dark" | "system";
export type TextSize = "small" | "default" | "large";

export function themePreference(stored: string | null): ThemePreference {
  return stored === "light" || stored === "dark" ? stored : "system";
}

export function resolvedTheme(preference: ThemePreference, systemPrefersDark: boolean): "light" | "dark" {
  if (preference === "system") return systemPrefersDark ? "dark" : "light";
  return preference;
}

export function textSize(stored: string | null): TextSize {
  return stored === "small" || stored === "large" ? stored : "default";
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

export function applyTheme(): void {
  const preference = themePreference(readStorage(STORAGE_KEYS.theme));
  document.documentElement.setAttribute("data-theme", resolvedTheme(preference, systemPrefersDark()));
}

export function applyTextSize(): void {
  const size = textSize(readStorage(STORAGE_KEYS.textSize));
  if (size === "default") document.documentElement.removeAttribute("data-text-size");
  else document.documentElement.setAttribute("data-text-size", size);
}

/** Follows the system colour scheme while the stored theme is automatic. */
export function followSystemTheme(): () => void {
  let query: MediaQueryList;
  try {
    query = window.matchMedia("(prefers-color-scheme: dark)");
  } catch {
    return () => undefined;
  }
  const onChange = () => {
    if (themePreference(readStorage(STORAGE_KEYS.theme)) === "system") applyTheme();
  };
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
