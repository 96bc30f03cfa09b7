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
export type ModelSource = (typeof PROPERTY_VALUES.model_source)[number];
export type ModelFamily = (typeof PROPERTY_VALUES.model_family)[number];
export type Outcome = (typeof PROPERTY_VALUES.outcome)[number];
export type ErrorCode = (typeof PROPERTY_VALUES.error_code)[number];

/** Each event with the moment the page records it and the properties it carries, nothing else. */
export interface EventProperties {
  /** The page starts, or the user turns the reports on. */
  app_open: Record<string, never>;
  /** 45 attentive seconds were counted, or the page lost the focus, was hidden or left. */
  app_active: { active_seconds: number };
  /** The page starts, and every time its hash changes (the user navigated). */
  screen_view: { feature: Feature };
  /** The user picks another model in a session's model picker. */
  model_select: { model_source: ModelSource; model_family: ModelFamily };
  /** A session's turn starts ("turn_start"). */
  task_start: Record<string, never>;
  /** A session's turn ends ("turn_done"), with the outcome the turn settled. */
  task_done: { outcome: Outcome };
  /** The user adds files to the composer (picker, paste or drop) and at least one is taken. */
  file_import: Record<string, never>;
  /** The user opens one of a session's files in the files pane. */
  file_open: Record<string, never>;
  /** The user asks for a phone connection code. */
  pair_start: Record<string, never>;
  /** The user allows a phone that asked to pair, with how the approval went. */
  pair_done: { outcome: Outcome };
  /** A session's turn ends with an error from the agent server. */
  error: { feature: Feature; error_code: ErrorCode };
  /** The user checks for an update in the settings, with whether the check got an answer. */
  update_check: { outcome: Outcome };
}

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

// The model's maker, told by the leading name of its id (a provider prefix such as "ollama:" skipped).
const FAMILIES: [RegExp, ModelFamily][] = [
  [/^(gpt|o\d|openai|chatgpt)/, "openai"],
  [/^(claude|anthropic)/, "anthropic"],
  [/^(gemini|gemma|google)/, "google"],
  [/^deepseek/, "deepseek"],
  [/^(kimi|moonshot)/, "moonshot"],
  [/^(qwen|qwq)/, "qwen"],
  [/^(llama|meta)/, "meta"],
  [/^(granite|ibm)/, "ibm"],
  [/^(mistral|mixtral|codestral|devstral|ministral|magistral)/, "mistral"],
  [/^(grok|xai)/, "xai"],
];

/** What a model choice reports: online for the account's models, remote on a machine, else local. */
export function modelProperties(model: string, onMachine: boolean): EventProperties["model_select"] {
  const online = /^brimly:/i.test(model);
  const name = model
    .replace(/^[a-z]+:(?=[a-z])/i, "")
    .replace(/^.*\//, "")
    .toLowerCase();
  const family = FAMILIES.find(([pattern]) => pattern.test(name))?.[1] ?? "other";
  return { model_source: online ? "online" : onMachine ? "remote" : "local", model_family: family };
}

// The socket's error codes grouped into the reports' few kinds.
const TURN_ERROR_CODES: Record<string, ErrorCode> = {
  service_busy: "busy",
  task_running: "busy",
  credits_required: "insufficient_credits",
  sign_in_required: "auth",
  connection_lost: "offline",
  account_unavailable: "unavailable",
  model_unavailable: "unavailable",
  service_unavailable: "unavailable",
};

/** The reported error code of a turn's "error" event. */
export function turnErrorCode(code: unknown): ErrorCode {
  return typeof code === "string" && Object.hasOwn(TURN_ERROR_CODES, code) ? (TURN_ERROR_CODES[code] ?? "unknown") : "unknown";
}

export const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
