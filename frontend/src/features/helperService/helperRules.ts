import { isObject, listOf, text, type JsonObject } from "../../api/json";

export interface HelperState {
  installed: boolean;
  attached: boolean;
  running: boolean;
  url?: string;
  address?: string;
  error?: string;
}

export interface Credential {
  name: string;
  value: string;
  secret: boolean;
}

export function readHelperState(body: JsonObject): HelperState {
  return {
    installed: body.installed !== false,
    attached: body.attached === true,
    running: body.running === true,
    url: text(body.url) || undefined,
    address: text(body.address) || undefined,
    error: text(body.error) || undefined,
  };
}

/** The helper services a discovery found, as addresses to attach to. */
export function readDiscovered(body: JsonObject): string[] {
  const list = [...listOf(body, "urls"), ...listOf(body, "found"), ...listOf(body, "services")];
  const urls = list.flatMap((entry) => {
    const url = typeof entry === "string" ? entry : isObject(entry) ? text(entry.url) : undefined;
    return url ? [url] : [];
  });
  return [...new Set(urls)];
}

const SECRET_NAME = /pass|secret|token|key/i;

/** The credentials' text fields; secret ones are hidden until asked for. */
export function readCredentials(body: JsonObject): Credential[] {
  return Object.entries(body).flatMap(([name, value]) =>
    name !== "ok" && typeof value === "string" && value !== "" ? [{ name, value, secret: SECRET_NAME.test(name) }] : [],
  );
}
