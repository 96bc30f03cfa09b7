import { getJson, jsonBody, text, type JsonObject } from "./json";

/** A reply's own error text, else "HTTP " and the status. */
export function replyError(status: number, body: JsonObject): string {
  const detail = body.detail;
  const detailText = typeof detail === "string" ? detail : text((detail as JsonObject | undefined)?.message);
  return text(body.error) ?? detailText ?? text(body.message) ?? `HTTP ${status}`;
}

/** A result object: the reply on success; a failure status or `ok` false rejects with its text. */
export async function resultRequest(url: string, init: RequestInit = {}): Promise<JsonObject> {
  const { ok, status, body } = await getJson(url, init);
  if (!ok || body.ok === false) throw new Error(replyError(status, body));
  return body;
}

export const postResult = (url: string, payload: unknown = {}) => resultRequest(url, jsonBody(payload, { method: "POST" }));
export const patchResult = (url: string, payload: unknown) => resultRequest(url, jsonBody(payload, { method: "PATCH" }));
export const deleteResult = (url: string, payload?: unknown) =>
  resultRequest(url, payload === undefined ? { method: "DELETE" } : jsonBody(payload, { method: "DELETE" }));
