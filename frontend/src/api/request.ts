import { getJson, jsonBody, statusOfReply, type JsonObject } from "./json";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

function init(method: Method, payload?: unknown): RequestInit {
  return payload === undefined ? { method } : jsonBody(payload, { method });
}

/** Sends a request and hands back the reply object whatever its status. */
export async function request(url: string, method: Method = "GET", payload?: unknown): Promise<JsonObject> {
  const { body } = await getJson(url, init(method, payload));
  return body;
}

/** Like `request`, but a failure status or `ok` false fails with `failure`. */
export async function checkedRequest(url: string, failure: string, method: Method = "GET", payload?: unknown): Promise<JsonObject> {
  const { ok, body } = await getJson(url, init(method, payload));
  if (!ok || body.ok === false) throw new Error(failure);
  return body;
}

/** A failure status fails with `prefix` and the status; the reply is used otherwise. */
export async function statusCheckedRequest(url: string, prefix: string, method: Method = "GET", payload?: unknown): Promise<JsonObject> {
  const { ok, status, body } = await getJson(url, init(method, payload));
  if (!ok) throw new Error(`${prefix}${status}`);
  return body;
}

// The reply's own error text, else the fallback.
const errorText = (body: JsonObject, fallback: string) => (typeof body.error === "string" && body.error ? body.error : fallback);

/** The reply's own error text when it reports a failure, else null. */
export function replyError(body: JsonObject, fallback: string): string | null {
  return body.ok === false ? errorText(body, fallback) : null;
}

/** The failure text of a save's reply: `ok` false, or a failure status without `ok` true; null when it was saved. */
export function saveFailure(reply: JsonObject, fallback: string): string | null {
  if (reply.ok === false) return errorText(reply, fallback);
  const status = statusOfReply(reply);
  const failedStatus = status !== undefined && (status < 200 || status > 299);
  return failedStatus && reply.ok !== true ? errorText(reply, fallback) : null;
}

/** A query string of the keys that have a value; empty when none has. */
export function queryOf(values: Record<string, string | number | null | undefined>): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(values)) {
    if (value !== undefined && value !== null && value !== "") query.set(key, String(value));
  }
  const text = query.toString();
  return text ? `?${text}` : "";
}
