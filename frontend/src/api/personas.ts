import { sendWindowEvent, WINDOW_EVENTS } from "../shell/events";
import { apiBase, base, pathParam } from "./addresses";
import { apiFetch } from "./client";
import { getJson, isObject, listOf, recordOf, text, type JsonObject } from "./json";
import { request } from "./request";

export interface Persona {
  id: string;
  name: string;
  description?: string;
  requires_folder: boolean;
  enabled: boolean;
  avatar?: string;
}

/** What the editor reads and writes beyond the list's fields. */
export interface PersonaDetails extends Persona {
  instructions: string;
  connections: Record<string, boolean>;
}

export interface PersonaDraft {
  id: string;
  name: string;
  description: string;
  instructions: string;
  requires_folder: boolean;
}

function readPersona(value: unknown): Persona[] {
  if (!isObject(value)) return [];
  const id = text(value.id) ?? text(value.name);
  if (!id) return [];
  return [
    {
      id,
      name: text(value.name) ?? id,
      description: text(value.description),
      requires_folder: value.requires_folder === true,
      enabled: value.enabled !== false,
      avatar: text(value.avatar),
    },
  ];
}

const isSwitch = (value: unknown): value is boolean => typeof value === "boolean";

export function readPersonaDetails(body: JsonObject): PersonaDetails | null {
  const source = isObject(body.persona) ? body.persona : body;
  const [persona] = readPersona(source);
  if (!persona) return null;
  return { ...persona, instructions: text(source.instructions) ?? "", connections: recordOf(source.connections, isSwitch) };
}

export async function getPersonas(machineId?: string | null): Promise<{ personas: Persona[]; internal: boolean }> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/personas`);
  return { personas: listOf(body, "personas").flatMap(readPersona), internal: body.internal === true };
}

const personaUrl = (id: string, machineId?: string | null) => `${apiBase(machineId)}/v1/personas/${pathParam(id)}`;

function announceWhen(reply: JsonObject, changed: boolean): JsonObject {
  if (changed) sendWindowEvent(WINDOW_EVENTS.personasChanged);
  return reply;
}

export async function getPersona(id: string, machineId?: string | null): Promise<PersonaDetails | null> {
  return readPersonaDetails(await request(personaUrl(id, machineId)));
}

export async function savePersona(draft: PersonaDraft, machineId?: string | null): Promise<JsonObject> {
  const reply = await request(personaUrl(draft.id, machineId), "POST", draft);
  return announceWhen(reply, reply.ok !== false);
}

export async function deletePersona(id: string, machineId?: string | null): Promise<JsonObject> {
  const reply = await request(personaUrl(id, machineId), "DELETE");
  return announceWhen(reply, reply.ok !== false);
}

export async function installPersona(pkg: { filename: string; data_b64: string }, machineId?: string | null): Promise<JsonObject> {
  const reply = await request(`${apiBase(machineId)}/v1/personas/install`, "POST", pkg);
  return announceWhen(reply, reply.ok === true);
}

export async function enablePersona(id: string, enabled: boolean, machineId?: string | null): Promise<JsonObject> {
  const reply = await request(`${personaUrl(id, machineId)}/enable`, "POST", { enabled });
  return announceWhen(reply, reply.ok === true);
}

export function setPersonaConnection(id: string, connector: string, enabled: boolean, machineId?: string | null): Promise<JsonObject> {
  return request(`${personaUrl(id, machineId)}/connections`, "POST", { connector, enabled });
}

export function exportPersona(id: string, dir: string): Promise<JsonObject> {
  return request(`${base()}/v1/personas/${pathParam(id)}/export`, "POST", { dir });
}

/** The media file as a local object address; the caller revokes it. */
export async function personaMediaUrl(id: string, file: string, machineId?: string | null): Promise<string> {
  const response = await apiFetch(`${personaUrl(id, machineId)}/media/${pathParam(file)}`);
  if (!response.ok) throw new Error(`media ${file} ${response.status}`);
  return URL.createObjectURL(await response.blob());
}
