import { isObject } from "./json";
import { serviceRequest } from "./productServices";

export const TRANSLATION_FAILED = "Local translation failed. Try a shorter text.";
export const TRANSLATE_TIMEOUT_MS = 360_000;
export const TRANSLATION_TIMEOUT_MS = 20_000;

export interface TranslationModelState {
  supported: boolean;
  ready: boolean;
  downloading: boolean;
  progress: number;
}

export interface TranslationState {
  models: Record<string, TranslationModelState>;
  busy: boolean;
}

export function readTranslationState(body: unknown): TranslationState {
  const value = isObject(body) ? body : {};
  const models: Record<string, TranslationModelState> = {};
  const given = value.models;
  const entries: [string, unknown][] = Array.isArray(given)
    ? given.flatMap((m): [string, unknown][] => (isObject(m) && typeof m.id === "string" ? [[m.id, m]] : []))
    : isObject(given)
      ? Object.entries(given)
      : [];
  for (const [id, raw] of entries) {
    const m = isObject(raw) ? raw : {};
    const progress = typeof m.progress === "number" && Number.isFinite(m.progress) ? Math.min(100, Math.max(0, m.progress)) : 0;
    models[id] = { supported: m.supported === true, ready: m.ready === true, downloading: m.downloading === true, progress };
  }
  return { models, busy: value.busy === true };
}

const request = (path: string, body: unknown | undefined, timeoutMs: number) =>
  serviceRequest(`/translation${path}`, { method: body === undefined ? "GET" : "POST", body, failure: TRANSLATION_FAILED, timeoutMs });

export const getTranslationState = async () => readTranslationState(await request("", undefined, TRANSLATION_TIMEOUT_MS));

export async function translate(text: string, source: string, target: string, modelId: string): Promise<string> {
  const body = await request("/translate", { text, source, target, model_id: modelId }, TRANSLATE_TIMEOUT_MS);
  if (typeof body.text !== "string") throw new Error(TRANSLATION_FAILED);
  return body.text;
}

export const cancelTranslation = () => request("/cancel", {}, TRANSLATION_TIMEOUT_MS);
export type ModelAction = "download" | "pause" | "remove" | "cancel";
export const translationModelAction = (action: ModelAction, modelId: string) => request(`/${action}`, { model_id: modelId }, TRANSLATION_TIMEOUT_MS);
