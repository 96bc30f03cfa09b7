import { applyTextSize, applyTheme, followSystemTheme } from "./appearance";
import { WINDOW_EVENTS } from "./events";
import { platform } from "./globals";

/** What the page does to the document before the first draw. */
export function prepareDocument(): void {
  applyTheme();
  applyTextSize();
  followSystemTheme();
  window.addEventListener(WINDOW_EVENTS.themePref, applyTheme);
  window.addEventListener(WINDOW_EVENTS.textSize, applyTextSize);
  document.documentElement.setAttribute("data-platform", platform());
  // A file dropped outside a drop zone must never replace the page.
  const guard = (event: DragEvent) => event.preventDefault();
  window.addEventListener("dragover", guard);
  window.addEventListener("drop", guard);
}
