import { pageApi } from "./pageApi";

/** Opens an outside page through the shell's opener, else in a new browser tab. */
export async function openExternal(url: string): Promise<void> {
  const openUrl = pageApi()?.opener?.openUrl;
  if (typeof openUrl === "function") {
    try {
      await openUrl(url);
      return;
    } catch {
      // Fall through to the browser's own way.
    }
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
