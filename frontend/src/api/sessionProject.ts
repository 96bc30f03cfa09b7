import { base, pathParam, sessionBase } from "./addresses";
import { getJson, jsonBody, type JsonObject } from "./json";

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

export async function getModelSettings(sessionId: string, model?: string | null): Promise<JsonObject> {
  const query = model ? `?model=${encodeURIComponent(model)}` : "";
  return (await getJson(`${modelSettingsUrl(sessionId)}${query}`)).body;
}

export async function saveModelSettings(sessionId: string, settings: JsonObject): Promise<JsonObject> {
  return (await getJson(modelSettingsUrl(sessionId), jsonBody(settings, { method: "POST" }))).body;
}
