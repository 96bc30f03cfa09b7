import { invokeOptional } from "./invoke";
import { isDesktopMode } from "./pageApi";

// Pressing one of these never moves the window.
export const NO_DRAG_SELECTOR =
  "button, a, input, textarea, select, label, [role='button'], [role='menuitem'], [role='link'], [contenteditable='true']";

export interface PressLike {
  button: number;
  target: EventTarget | null;
}

export function pressStartsDrag(press: PressLike, desktop: boolean): boolean {
  if (!desktop || press.button !== 0) return false;
  const target = press.target;
  if (!(target instanceof Element)) return false;
  return target.closest(NO_DRAG_SELECTOR) === null;
}

export function onDragSurfacePointerDown(press: PressLike): void {
  if (pressStartsDrag(press, isDesktopMode())) void invokeOptional("start_window_drag");
}
