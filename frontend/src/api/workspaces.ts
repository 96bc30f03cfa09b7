import { apiBase, base } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";

export interface RecentWorkspace {
  path: string;
  exists: boolean;
}

export async function getRecentWorkspaces(machineId?: string | null): Promise<RecentWorkspace[]> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/workspaces/recent`);
  return listOf(body, "workspaces").flatMap((w) =>
    isObject(w) && typeof w.path === "string" ? [{ path: w.path, exists: w.exists === true }] : [],
  );
}

/** The agent server's own folder picker, used outside desktop mode. */
export async function pickWorkspaceOnServer(): Promise<string | null> {
  // The picker waits for the user, however long that takes.
  const { body } = await getJson(`${base()}/v1/workspaces/pick`, { method: "POST", timeoutMs: null });
  const path = text(body.path);
  return body.ok !== false && path ? path : null;
}

export async function openWorkspace(path: string, create = false, machineId?: string | null): Promise<JsonObject> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/workspaces/open`, jsonBody({ path, create }, { method: "POST" }));
  return body;
}

export async function getTrustedWorkspaces(): Promise<string[]> {
  const { body } = await getJson(`${base()}/v1/workspaces/trusted`);
  return listOf(body, "workspaces").flatMap((w) => {
    const path = typeof w === "string" ? w : isObject(w) ? text(w.path) : undefined;
    return path ? [path] : [];
  });
}

export async function setWorkspaceTrust(path: string, trusted: boolean): Promise<JsonObject> {
  const { body } = await getJson(`${base()}/v1/workspaces/trust`, jsonBody({ path, trusted }, { method: "POST" }));
  return body;
}

/** A throwaway folder for the session, a git repository unless `git` is false; null when none was made. */
export async function createTemporaryWorkspace(sessionId: string, git = true, machineId?: string | null): Promise<{ path: string | null; reply: JsonObject }> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/workspaces/temp`, jsonBody({ session_id: sessionId, git }, { method: "POST" }));
  const nested = isObject(body.workspace) ? text(body.workspace.path) : undefined;
  const path = body.ok === false ? null : (text(body.path) ?? nested ?? null);
  return { path, reply: body };
}
