import { apiBase, base } from "./addresses";
import { getJson, isObject, jsonBody, type JsonObject } from "./json";

export interface ModelConfig {
  context_size?: number;
  thinking?: unknown;
}

export interface AgentSettings {
  onboarded?: boolean;
  default_workspace?: string | null;
  models: string[];
  model?: string;
  model_ready?: boolean;
  model_labels: Record<string, string>;
  model_config: Record<string, ModelConfig>;
  model_context_windows: Record<string, number>;
  context_bar?: boolean;
  hide_reasoning_running?: boolean;
  surfaces?: unknown;
  pdf_max_pages?: number;
  pdf_max_mb?: number;
}

const SETTINGS_TIMEOUT_MS = 10_000;

function record<T>(value: unknown): Record<string, T> {
  return isObject(value) ? (value as Record<string, T>) : {};
}

export function readSettings(body: JsonObject): AgentSettings {
  return {
    onboarded: typeof body.onboarded === "boolean" ? body.onboarded : undefined,
    default_workspace: typeof body.default_workspace === "string" ? body.default_workspace : null,
    models: Array.isArray(body.models) ? body.models.filter((m): m is string => typeof m === "string") : [],
    model: typeof body.model === "string" ? body.model : undefined,
    model_ready: typeof body.model_ready === "boolean" ? body.model_ready : undefined,
    model_labels: record<string>(body.model_labels),
    model_config: record<ModelConfig>(body.model_config),
    model_context_windows: record<number>(body.model_context_windows),
    context_bar: typeof body.context_bar === "boolean" ? body.context_bar : undefined,
    hide_reasoning_running: typeof body.hide_reasoning_running === "boolean" ? body.hide_reasoning_running : undefined,
    surfaces: body.surfaces,
    pdf_max_pages: typeof body.pdf_max_pages === "number" ? body.pdf_max_pages : undefined,
    pdf_max_mb: typeof body.pdf_max_mb === "number" ? body.pdf_max_mb : undefined,
  };
}

export async function getSettings(machineId?: string | null): Promise<AgentSettings> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/settings`, { signal: AbortSignal.timeout(SETTINGS_TIMEOUT_MS) });
  return readSettings(body);
}

export async function setOnboarded(value: boolean): Promise<JsonObject> {
  const { body } = await getJson(`${base()}/v1/settings/onboarded`, jsonBody({ value }, { method: "POST" }));
  return body;
}
