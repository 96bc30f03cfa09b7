import { base, pathParam } from "./addresses";
import { isObject, listOf, text, type JsonObject } from "./json";
import { request } from "./request";

export interface McpServer {
  name: string;
  config: JsonObject;
  status?: string;
  error?: string;
  auth: boolean;
  signed_in: boolean;
}

export interface McpTool {
  name: string;
  description?: string;
}

export interface McpTrustEntry {
  id: string;
  label: string;
}

function readServer(value: unknown): McpServer[] {
  if (!isObject(value)) return [];
  const name = text(value.name);
  if (!name) return [];
  return [
    {
      name,
      config: isObject(value.config) ? value.config : {},
      status: text(value.status),
      error: text(value.error),
      auth: value.auth === true,
      signed_in: value.signed_in === true,
    },
  ];
}

const mcp = `/v1/mcp`;
const serverUrl = (name: string) => `${base()}${mcp}/${pathParam(name)}`;

export async function listMcpServers(): Promise<McpServer[]> {
  return listOf(await request(`${base()}${mcp}`), "servers").flatMap(readServer);
}

export function addMcpServer(name: string, config: JsonObject): Promise<JsonObject> {
  return request(`${base()}${mcp}`, "POST", { name, config });
}

export function updateMcpServer(name: string, changed: JsonObject): Promise<JsonObject> {
  return request(serverUrl(name), "PATCH", changed);
}

export function deleteMcpServer(name: string): Promise<JsonObject> {
  return request(serverUrl(name), "DELETE");
}

export async function getMcpTools(name: string): Promise<McpTool[]> {
  return listOf(await request(`${serverUrl(name)}/tools`), "tools").flatMap((tool) =>
    isObject(tool) && text(tool.name) ? [{ name: text(tool.name) ?? "", description: text(tool.description) }] : [],
  );
}

export async function getMcpTrust(name: string): Promise<McpTrustEntry[]> {
  return listOf(await request(`${serverUrl(name)}/trust`), "trust").flatMap((entry) => {
    if (!isObject(entry)) return [];
    const id = typeof entry.id === "number" ? String(entry.id) : text(entry.id);
    return id ? [{ id, label: text(entry.tool) ?? text(entry.label) ?? id }] : [];
  });
}

export function removeMcpTrust(name: string, entryId: string): Promise<JsonObject> {
  return request(`${serverUrl(name)}/trust/${pathParam(entryId)}`, "DELETE");
}

export type McpAction = "trust/convert" | "connect" | "signout";

export function runMcpAction(name: string, action: McpAction): Promise<JsonObject> {
  return request(`${serverUrl(name)}/${action}`, "POST");
}

export function revealMcpConfig(): Promise<JsonObject> {
  return request(`${base()}${mcp}/config/reveal`, "POST");
}
