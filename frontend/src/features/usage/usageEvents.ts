// The usage-report events and the only property values they may carry.
import { parseHash } from "../../routes/hash";

export const EVENT_NAMES = [
  "app_open",
  "app_active",
  "screen_view",
  "model_select",
  "task_start",
  "task_done",
  "file_import",
  "file_open",
  "pair_start",
  "pair_done",
  "error",
  "update_check",
] as const;
export type EventName = (typeof EVENT_NAMES)[number];

const PROPERTY_VALUES = {
  feature: ["home", "task", "tessaro", "ask", "build", "models", "files", "routines", "inbox", "connections", "connected_apps", "settings", "account"],
  model_source: ["local", "online", "remote"],
  model_family: ["openai", "anthropic", "google", "deepseek", "moonshot", "qwen", "meta", "ibm", "mistral", "xai", "other"],
  outcome: ["success", "failed", "cancelled", "pending"],
  error_code: ["offline", "timeout", "busy", "unavailable", "permission", "insufficient_credits", "auth", "cancelled", "unknown"],
} as const;

export type Feature = (typeof PROPERTY_VALUES.feature)[number];

export interface UsageProperties {
  feature?: string;
  model_source?: string;
  model_family?: string;
  outcome?: string;
  error_code?: string;
  active_seconds?: number;
}

export interface UsageEvent extends UsageProperties {
  id: string;
  name: EventName;
  at: string;
}

const isEventName = (name: string): name is EventName => (EVENT_NAMES as readonly string[]).includes(name);

/** The event as it is queued, or null for a name outside the list (or an activity without seconds). */
export function makeEvent(name: string, properties: UsageProperties, id: string, at: Date): UsageEvent | null {
  if (!isEventName(name)) return null;
  const event: UsageEvent = { id, name, at: at.toISOString() };
  for (const key of Object.keys(PROPERTY_VALUES) as (keyof typeof PROPERTY_VALUES)[]) {
    const value = properties[key];
    if (typeof value === "string" && (PROPERTY_VALUES[key] as readonly string[]).includes(value)) event[key] = value;
  }
  const seconds = properties.active_seconds;
  if (name === "app_active") {
    if (typeof seconds !== "number" || !Number.isInteger(seconds) || seconds < 1 || seconds > 60) return null;
    event.active_seconds = seconds;
  }
  return event;
}

/** The feature a screen view reports for the page's hash. */
export function featureOfHash(hash: string): Feature {
  const route = parseHash(hash);
  if (route.kind === "settings") {
    if (route.section === "models") return "models";
    if (route.section === "account") return "account";
    if (route.section === "machines") return "connections";
    return "settings";
  }
  if (route.kind === "session") return "task";
  const text = hash.startsWith("#") ? hash.slice(1) : hash;
  if (/^\/automations(?:[/?]|$)/.test(text)) return "routines";
  if (/^\/inbox(?:[/?]|$)/.test(text)) return "inbox";
  return "home";
}

export function reportPlatform(platform: string): "windows" | "ubuntu" | "macos" {
  if (platform === "windows") return "windows";
  return platform === "linux" ? "ubuntu" : "macos";
}

export const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
