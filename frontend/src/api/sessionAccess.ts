import { pathParam, sessionBase } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";
import { sessionRootsUrl } from "./sessions";

// What a session may reach: its folders (roots), web sites and connector switches.

export interface SessionRoot {
  path: string;
  writable: boolean;
}

export const ROOTS_UPDATE_FAILED = "could not update directories";

export function readRoots(body: JsonObject): SessionRoot[] {
  return listOf(body, "roots").flatMap((value) => {
    if (typeof value === "string" && value) return [{ path: value, writable: false }];
    if (!isObject(value) || typeof value.path !== "string") return [];
    return [{ path: value.path, writable: value.writable === true }];
  });
}

export async function getRoots(sessionId: string): Promise<{ roots: SessionRoot[]; sites: string[] }> {
  const { body } = await getJson(sessionRootsUrl(sessionId));
  const sites = listOf(body, "sites").flatMap((s) => (typeof s === "string" ? [s] : isObject(s) && typeof s.host === "string" ? [s.host] : []));
  return { roots: readRoots(body), sites };
}

/** A change answers the new roots, or fails with the server's error or the default text. */
async function changeRoots(url: string, init: RequestInit): Promise<SessionRoot[]> {
  const { ok, body } = await getJson(url, init);
  if (!ok || body.ok !== true) throw new Error(text(body.error) || ROOTS_UPDATE_FAILED);
  return readRoots(body);
}

export function addRoot(sessionId: string, path: string, writable: boolean): Promise<SessionRoot[]> {
  return changeRoots(sessionRootsUrl(sessionId), jsonBody({ path, writable }, { method: "POST" }));
}

export function removeRoot(sessionId: string, path: string): Promise<SessionRoot[]> {
  return changeRoots(`${sessionRootsUrl(sessionId)}?path=${encodeURIComponent(path)}`, { method: "DELETE" });
}

const sessionUrl = (sessionId: string) => `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}`;

export async function addSite(sessionId: string, host: string): Promise<JsonObject> {
  return (await getJson(`${sessionUrl(sessionId)}/sites`, jsonBody({ host }, { method: "POST" }))).body;
}

export async function removeSite(sessionId: string, host: string): Promise<JsonObject> {
  return (await getJson(`${sessionUrl(sessionId)}/sites?host=${encodeURIComponent(host)}`, { method: "DELETE" })).body;
}

export interface ConnectionSwitch {
  connector: string;
  enabled: boolean;
}

/** The switches as a list of records or as a map from connector to on/off. */
export function readConnections(body: JsonObject): ConnectionSwitch[] {
  const source = body.connections;
  if (isObject(source)) return Object.entries(source).map(([connector, on]) => ({ connector, enabled: on === true }));
  return listOf(body, "connections").flatMap((value) => {
    if (!isObject(value)) return [];
    const connector = text(value.connector) ?? text(value.name);
    return connector ? [{ connector, enabled: value.enabled === true }] : [];
  });
}

export async function getConnections(sessionId: string, persona?: string | null): Promise<ConnectionSwitch[]> {
  const query = persona ? `?persona=${encodeURIComponent(persona)}` : "";
  return readConnections((await getJson(`${sessionUrl(sessionId)}/connections${query}`)).body);
}

/** `clear` goes out only when asked: it drops the session's own choice for the connector. */
export async function setConnection(sessionId: string, connector: string, enabled: boolean, clear = false): Promise<JsonObject> {
  const payload: JsonObject = { connector, enabled };
  if (clear) payload.clear = true;
  return (await getJson(`${sessionUrl(sessionId)}/connections`, jsonBody(payload, { method: "POST" }))).body;
}
