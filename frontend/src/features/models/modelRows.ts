import type { AgentSettings } from "../../api/settings";

export interface ModelRow {
  id: string;
  label: string;
  current: boolean;
  contextSize?: number;
  contextWindow?: number;
  thinking?: boolean | string;
}

function thinkingOf(value: unknown): boolean | string | undefined {
  if (typeof value === "boolean") return value;
  if (typeof value === "string" && value !== "") return value;
  return undefined;
}

function positive(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
}

/** One row per model the settings list, with what the settings know of it. */
export function modelRows(settings: AgentSettings): ModelRow[] {
  return settings.models.map((id) => {
    const config = settings.model_config[id] ?? {};
    return {
      id,
      label: settings.model_labels[id] || id,
      current: settings.model === id,
      contextSize: positive(config.context_size),
      contextWindow: positive(settings.model_context_windows[id]),
      thinking: thinkingOf(config.thinking),
    };
  });
}
