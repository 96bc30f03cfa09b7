import { base } from "./addresses";
import { serviceRequest } from "./productServices";

export const PREVIEW_FAILED = "Preview unavailable";
export const INVALID_PREVIEW = "Invalid preview address";
const PREVIEW_PATH = /^\/_tessaro_preview\/[A-Za-z0-9_-]{43}$/;

export function previewAddress(path: unknown): string {
  if (typeof path !== "string" || !PREVIEW_PATH.test(path)) throw new Error(INVALID_PREVIEW);
  return `${base()}${path}`;
}

/** Publishes the page as a preview and answers the address at which it is shown. */
export async function createPreview(html: string, signal?: AbortSignal): Promise<string> {
  const body = await serviceRequest("/previews", { method: "POST", body: { html }, signal, failure: PREVIEW_FAILED, noStore: true });
  return previewAddress(body.path);
}
