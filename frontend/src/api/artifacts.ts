import { pathParam, sessionBase } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";

// What the agent produced in a session.

export interface Artifact {
  path: string;
  name: string;
  kind?: string;
  record: JsonObject;
}

const artifactsUrl = (sessionId: string) => `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}/artifacts`;

export function readArtifacts(body: JsonObject): Artifact[] {
  return listOf(body, "artifacts").flatMap((value) => {
    const record = typeof value === "string" ? { path: value } : value;
    if (!isObject(record) || typeof record.path !== "string" || !record.path) return [];
    const name = text(record.name) ?? record.path.split(/[\\/]/).filter(Boolean).pop() ?? record.path;
    return [{ path: record.path, name, kind: text(record.kind), record }];
  });
}

export async function listArtifacts(sessionId: string): Promise<Artifact[]> {
  return readArtifacts((await getJson(artifactsUrl(sessionId))).body);
}

/** The artifact's text: its `content` when the reply has one, else the reply itself as JSON. */
export async function readArtifact(sessionId: string, path: string): Promise<string> {
  const { ok, status, body } = await getJson(`${artifactsUrl(sessionId)}/read?path=${encodeURIComponent(path)}`);
  if (!ok) throw new Error(text(body.error) ?? `HTTP ${status}`);
  return typeof body.content === "string" ? body.content : JSON.stringify(body, null, 2);
}

export type RevealMode = "reveal" | "open" | (string & {});

export async function revealArtifact(sessionId: string, path: string, mode: RevealMode = "reveal"): Promise<JsonObject> {
  const reply = await getJson(`${artifactsUrl(sessionId)}/reveal`, jsonBody({ path, mode }, { method: "POST" }));
  // A failure status counts as a refusal even when its body does not say so.
  return reply.ok ? reply.body : { ...reply.body, ok: false };
}
