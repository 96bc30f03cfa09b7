import { apiFetch, type ApiRequestInit } from "./client";

export type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function listOf(value: unknown, key: string): unknown[] {
  if (!isObject(value)) return [];
  const list = value[key];
  return Array.isArray(list) ? list : [];
}

/** The entries of an object whose values have the expected shape; anything else is left out. */
export function recordOf<T>(value: unknown, fits: (entry: unknown) => entry is T): Record<string, T> {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, T] => fits(entry[1])));
}

export function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export class HttpStatusError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
  }
}

export interface JsonReply {
  status: number;
  ok: boolean;
  body: JsonObject;
}

// The status each reply object came with, so a caller handed only the object can still tell a failure.
const replyStatuses = new WeakMap<JsonObject, number>();

/** The HTTP status the reply object was read from; undefined for an object that did not come from a reply. */
export function statusOfReply(body: JsonObject): number | undefined {
  return replyStatuses.get(body);
}

/** Reads a reply whatever its status; a body that is not a JSON object reads as {}. */
export async function readJsonReply(response: Response): Promise<JsonReply> {
  let parsed: unknown = {};
  try {
    parsed = await response.json();
  } catch {
    parsed = {};
  }
  const body = isObject(parsed) ? parsed : {};
  replyStatuses.set(body, response.status);
  return { status: response.status, ok: response.ok, body };
}

export async function getJson(url: string, init: ApiRequestInit = {}): Promise<JsonReply> {
  return readJsonReply(await apiFetch(url, init));
}

export function jsonBody(payload: unknown, init: ApiRequestInit = {}): ApiRequestInit {
  const headers = new Headers(init.headers);
  headers.set("Content-Type", "application/json");
  return { ...init, headers, body: JSON.stringify(payload) };
}
