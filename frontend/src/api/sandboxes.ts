import { base, pathParam } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";

export interface Sandboxes {
  sandboxes: JsonObject[];
  cap: number;
  used: number;
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** A failing read counts as no sandboxes, with 0 and 0. */
export async function getSandboxes(): Promise<Sandboxes> {
  try {
    const { ok, body } = await getJson(`${base()}/v1/sandboxes`);
    if (!ok) return { sandboxes: [], cap: 0, used: 0 };
    return { sandboxes: listOf(body, "sandboxes").filter(isObject), cap: count(body.cap), used: count(body.used) };
  } catch {
    return { sandboxes: [], cap: 0, used: 0 };
  }
}

async function sandboxRequest(url: string, init: RequestInit): Promise<JsonObject> {
  const { ok, status, body } = await getJson(url, init);
  if (ok) return body;
  const detail = body.detail;
  throw new Error(text(detail) ?? (isObject(detail) ? text(detail.message) : undefined) ?? `HTTP ${status}`);
}

export const createSandbox = (name?: string) => sandboxRequest(`${base()}/v1/sandboxes`, jsonBody(name ? { name } : {}, { method: "POST" }));
export const deleteSandbox = (name: string) => sandboxRequest(`${base()}/v1/sandboxes/${pathParam(name)}`, { method: "DELETE" });
