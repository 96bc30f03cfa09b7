import { isDesktopMode, pageApi } from "./pageApi";

export type WindowAction = "minimize" | "maximize" | "close";

export class WindowActionUnavailable extends Error {}

/** In desktop mode through the current window; elsewhere through the host's script-message handler. */
export async function runWindowAction(action: WindowAction, desktop = isDesktopMode()): Promise<void> {
  if (desktop) {
    const current = pageApi()?.window?.getCurrentWindow?.();
    const call = action === "maximize" ? current?.toggleMaximize : action === "minimize" ? current?.minimize : current?.close;
    if (!current || typeof call !== "function") throw new WindowActionUnavailable();
    await call.call(current);
    return;
  }
  const handler = window.webkit?.messageHandlers?.tessaroWindow;
  if (!handler || typeof handler.postMessage !== "function") throw new WindowActionUnavailable();
  handler.postMessage(action);
}
