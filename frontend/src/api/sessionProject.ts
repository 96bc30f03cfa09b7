import { base, pathParam, sessionBase } from "./addresses";
import { getJson, isObject, jsonBody, recordOf, type JsonObject } from "./json";

// The project a session belongs to, its bindings, and the session's own model settings.

const sessionUrl = (sessionId: string) => `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}`;

/** The kind goes into the query as it is. */
export async function getProjectMenu(sessionId: string, kind: string): Promise<JsonObject> {
  return (await getJson(`${sessionUrl(sessionId)}/project-menu?kind=${kind}`)).body;
}

export async function setBinding(sessionId: string, kind: string, name: string): Promise<JsonObject> {
  return (await getJson(`${sessionUrl(sessionId)}/bindings`, jsonBody({ kind, name }, { method: "PUT" }))).body;
}

export async function setProjectName(sessionId: string, kind: string, name: string): Promise<JsonObject> {
  return (await getJson(`${sessionUrl(sessionId)}/project-name`, jsonBody({ kind, name }, { method: "POST" }))).body;
}

const modelSettingsUrl = (sessionId: string) => `${base()}/v1/sessions/${pathParam(sessionId)}/model-settings`;

/**
 * A session's model settings, e.g. `temperature` or `context_size`: the reply's `settings` object
 * when it has one, else the reply itself. Only text, number and boolean values are settings; the
 * reply's own `ok` and `error` never are.
 */
export type ModelSettings = Record<string, string | number | boolean>;

const REPLY_KEYS = new Set(["ok", "error"]);
const isSetting = (value: unknown): value is string | number | boolean => ["string", "number", "boolean"].includes(typeof value);

export function readModelSettings(reply: JsonObject): ModelSettings {
  const settings = recordOf(isObject(reply.settings) ? reply.settings : reply, isSetting);
  for (const key of REPLY_KEYS) delete settings[key];
  return settings;
}

export async function getModelSettings(sessionId: string, model?: string | null): Promise<ModelSettings> {
  const query = model ? `?model=${encodeURIComponent(model)}` : "";
  return readModelSettings((await getJson(`${modelSettingsUrl(sessionId)}${query}`)).body);
}

export async function saveModelSettings(sessionId: string, settings: ModelSettings): Promise<JsonObject> {
  return (await getJson(modelSettingsUrl(sessionId), jsonBody(settings, { method: "POST" }))).body;
}
