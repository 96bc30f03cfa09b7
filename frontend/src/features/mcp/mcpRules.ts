import type { JsonObject } from "../../api/json";

export type ConfigCheck = { ok: true; config: JsonObject } | { ok: false; problem: "name" | "empty" | "json" | "object"; detail?: string };

/** Checks what the user typed before anything is sent: a name and a JSON object as the configuration. */
export function checkServerInput(name: string, configText: string): ConfigCheck {
  if (!name.trim()) return { ok: false, problem: "name" };
  if (!configText.trim()) return { ok: false, problem: "empty" };
  let parsed: unknown;
  try {
    parsed = JSON.parse(configText);
  } catch (error) {
    return { ok: false, problem: "json", detail: error instanceof Error ? error.message : String(error) };
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return { ok: false, problem: "object" };
  return { ok: true, config: parsed as JsonObject };
}
