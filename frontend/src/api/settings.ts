import { apiBase, base } from "./addresses";
import { getJson, isObject, jsonBody, recordOf, text, type JsonObject } from "./json";
import { request } from "./request";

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
  compaction: CompactionSettings;
  scratch_base?: string;
}

/** When the agent compacts a long conversation: at `threshold` percent of the context window. */
export interface CompactionSettings {
  enabled: boolean;
  threshold: number;
}

export const DEFAULT_COMPACTION: CompactionSettings = { enabled: true, threshold: 80 };

function readCompaction(value: unknown): CompactionSettings {
  if (!isObject(value)) return DEFAULT_COMPACTION;
  return {
    enabled: typeof value.enabled === "boolean" ? value.enabled : DEFAULT_COMPACTION.enabled,
    threshold: typeof value.threshold === "number" ? value.threshold : DEFAULT_COMPACTION.threshold,
  };
}

const SETTINGS_TIMEOUT_MS = 10_000;

const isText = (value: unknown): value is string => typeof value === "string";
const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function readModelConfig(value: unknown): Record<string, ModelConfig> {
  const configs = recordOf(value, isObject);
  return Object.fromEntries(
    Object.entries(configs).map(([id, config]) => [
      id,
      { context_size: isFiniteNumber(config.context_size) ? config.context_size : undefined, thinking: config.thinking },
    ]),
  );
}

export function readSettings(body: JsonObject): AgentSettings {
  return {
    onboarded: typeof body.onboarded === "boolean" ? body.onboarded : undefined,
    default_workspace: typeof body.default_workspace === "string" ? body.default_workspace : null,
    models: Array.isArray(body.models) ? body.models.filter((m): m is string => typeof m === "string") : [],
    model: typeof body.model === "string" ? body.model : undefined,
    model_ready: typeof body.model_ready === "boolean" ? body.model_ready : undefined,
    model_labels: recordOf(body.model_labels, isText),
    model_config: readModelConfig(body.model_config),
    model_context_windows: recordOf(body.model_context_windows, isFiniteNumber),
    context_bar: typeof body.context_bar === "boolean" ? body.context_bar : undefined,
    hide_reasoning_running: typeof body.hide_reasoning_running === "boolean" ? body.hide_reasoning_running : undefined,
    surfaces: body.surfaces,
    pdf_max_pages: typeof body.pdf_max_pages === "number" ? body.pdf_max_pages : undefined,
    pdf_max_mb: typeof body.pdf_max_mb === "number" ? body.pdf_max_mb : undefined,
    compaction: readCompaction(body.compaction),
    scratch_base: text(body.scratch_base),
  };
}

export async function getSettings(machineId?: string | null): Promise<AgentSettings> {
  const { body } = await getJson(`${apiBase(machineId)}/v1/settings`, { timeoutMs: SETTINGS_TIMEOUT_MS });
  return readSettings(body);
}

export async function setOnboarded(value: boolean): Promise<JsonObject> {
  const { body } = await getJson(`${base()}/v1/settings/onboarded`, jsonBody({ value }, { method: "POST" }));
  return body;
}

export interface PdfLimits {
  pdf_max_pages: number;
  pdf_max_mb: number;
}

export function setPdfLimits(limits: PdfLimits, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/settings/pdf`, "POST", limits);
}

export function setCompaction(settings: CompactionSettings, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/settings/compaction`, "POST", settings);
}

export function setContextBar(context_bar: boolean): Promise<JsonObject> {
  return request(`${base()}/v1/settings/context-bar`, "POST", { context_bar });
}

export function setHideReasoning(hide_reasoning_running: boolean): Promise<JsonObject> {
  return request(`${base()}/v1/settings/hide-reasoning`, "POST", { hide_reasoning_running });
}

export function setScratchBase(path: string): Promise<JsonObject> {
  return request(`${base()}/v1/settings/scratch-base`, "POST", { path });
}
