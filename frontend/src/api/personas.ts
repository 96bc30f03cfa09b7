import { apiBase } from "./addresses";
import { getJson, isObject, listOf, text } from "./json";

export interface Persona {
  id: string;
  name: string;
  description?: string;
  requires_folder: boolean;
  enabled: boolean;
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
    },
  ];
}

export async function getPersonas(machineId?: string | null): Promise<{ personas: Persona[]; internal: boolean }> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/personas`);
  return { personas: listOf(body, "personas").flatMap(readPersona), internal: body.internal === true };
}
