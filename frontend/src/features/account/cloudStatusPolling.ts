// The account views read the cloud status every 5 s while the page is visible, and at once when
// the window gains focus or another view says the account changed.
import { WINDOW_EVENTS } from "../../shell/events";

export const STATUS_POLL_MS = 5_000;

export function pollCloudStatus(read: () => void, win: Window = window, doc: Document = document): () => void {
  const timer = win.setInterval(() => {
    if (doc.visibilityState === "visible") read();
  }, STATUS_POLL_MS);
  win.addEventListener("focus", read);
  win.addEventListener(WINDOW_EVENTS.cloudChanged, read);
  read();
  return () => {
    win.clearInterval(timer);
    win.removeEventListener("focus", read);
    win.removeEventListener(WINDOW_EVENTS.cloudChanged, read);
  };
}
