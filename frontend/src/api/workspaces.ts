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
  const { body } = await getJson(`${base()}/v1/workspaces/pick`, { method: "POST" });
  const path = text(body.path);
  return body.ok !== false && path ? path : null;
}

export async function openWorkspace(path: string, create = false, machineId?: string | null): Promise<JsonObject> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/workspaces/open`, jsonBody({ path, create }, { method: "POST" }));
  return body;
}
