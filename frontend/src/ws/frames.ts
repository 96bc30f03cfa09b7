import { isObject, type JsonObject } from "../api/json";

export interface ServerEvent {
  type: string;
  data: JsonObject;
}

/** A server frame as the page reads it; anything that is not a JSON object with a type is dropped. */
export function parseServerFrame(raw: unknown): ServerEvent | null {
  if (typeof raw !== "string") return null;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!isObject(value) || typeof value.type !== "string") return null;
  return { type: value.type, data: isObject(value.data) ? value.data : {} };
}
