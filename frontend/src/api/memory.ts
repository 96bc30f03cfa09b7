import { apiBase, base } from "./addresses";
import { isObject, listOf, text, type JsonObject } from "./json";
import { request } from "./request";

export interface MemoryEntry {
  id: string;
  content: string;
  created_at?: string;
}

export interface MemorySettings {
  enabled: boolean;
  auto_save: boolean;
}

export const DEFAULT_MEMORY_SETTINGS: MemorySettings = { enabled: true, auto_save: true };

function readEntry(value: unknown): MemoryEntry[] {
  if (!isObject(value)) return [];
  const id = typeof value.id === "number" ? String(value.id) : text(value.id);
  if (!id) return [];
  return [{ id, content: text(value.content) ?? text(value.summary) ?? "", created_at: text(value.created_at) }];
}

export async function getMemory(machineId?: string | null): Promise<MemoryEntry[]> {
  return listOf(await request(`${apiBase(machineId)}/v1/memory`), "memory").flatMap(readEntry);
}

// Memory ids go into the path as they are.
export function updateMemory(id: string, content: string): Promise<JsonObject> {
  return request(`${base()}/v1/memory/${id}`, "PATCH", { content });
}

export function deleteMemory(id: string): Promise<JsonObject> {
  return request(`${base()}/v1/memory/${id}`, "DELETE");
}

export function deleteAllMemory(): Promise<JsonObject> {
  return request(`${base()}/v1/memory`, "DELETE");
}

export function readMemorySettings(body: JsonObject): MemorySettings {
  return {
    enabled: typeof body.enabled === "boolean" ? body.enabled : DEFAULT_MEMORY_SETTINGS.enabled,
    auto_save: typeof body.auto_save === "boolean" ? body.auto_save : DEFAULT_MEMORY_SETTINGS.auto_save,
  };
}

export async function getMemorySettings(machineId?: string | null): Promise<MemorySettings> {
  return readMemorySettings(await request(`${apiBase(machineId)}/v1/memory/settings`));
}

export function putMemorySettings(settings: MemorySettings): Promise<JsonObject> {
  return request(`${base()}/v1/memory/settings`, "PUT", settings);
}
