// The agent server's product services under /v1/brimly: every request carries a JSON content
// type (GET included), POSTs a JSON body, and fails with the reply's `detail` text or its family's fixed text.
import { base } from "./addresses";
import { apiFetch, type ApiRequestInit } from "./client";
import { readJsonReply, type JsonObject, type JsonReply } from "./json";

export interface ServiceRequest {
  method?: "GET" | "POST";
  body?: unknown;
  /** Aborts the request after this many ms instead of the request function's default. */
  timeoutMs?: number;
  signal?: AbortSignal;
  /** The family's fixed failure text. */
  failure: string;
  noStore?: boolean;
}

export type ServiceReply = JsonReply;

/** The raw reply of a request; rejects with the fixed text only when no answer came. */
export async function serviceReply(path: string, request: ServiceRequest): Promise<ServiceReply> {
  const method = request.method ?? "GET";
  const init: ApiRequestInit = { method, headers: { "Content-Type": "application/json" }, signal: request.signal, timeoutMs: request.timeoutMs };
  if (method === "POST") init.body = JSON.stringify(request.body ?? {});
  if (request.noStore) init.cache = "no-store";
  try {
    return await readJsonReply(await apiFetch(`${base()}/v1/brimly${path}`, init));
  } catch {
    throw new Error(request.failure);
  }
}

/** The reply's body; a failure status rejects with the reply's text `detail`, else the fixed text. */
export async function serviceRequest(path: string, request: ServiceRequest): Promise<JsonObject> {
  const reply = await serviceReply(path, request);
  if (!reply.ok) throw new Error(typeof reply.body.detail === "string" && reply.body.detail ? reply.body.detail : request.failure);
  return reply.body;
}

export const get = (path: string, failure: string, timeoutMs?: number) => serviceRequest(path, { failure, timeoutMs });
export const post = (path: string, body: unknown, failure: string, timeoutMs?: number) => serviceRequest(path, { method: "POST", body, failure, timeoutMs });
