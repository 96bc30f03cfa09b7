// The page's hash routes; the path part of the address is always the page itself.

export const SETTINGS_SECTIONS = [
  "appearance",
  "voice",
  "account",
  "models",
  "translation",
  "tools",
  "context",
  "skills",
  "memory",
  "personas",
  "machines",
  "connectors",
  "customization",
  "slack",
  "github",
] as const;

export type SettingsSection = (typeof SETTINGS_SECTIONS)[number];

export const TOOLS_PAGES = ["menu", "studio", "translation", "worker", "opencode", "dsh", "hermes"] as const;
export type ToolsPage = (typeof TOOLS_PAGES)[number];

// The section names of the address and the page's sections they open.
const ADDRESS_SECTIONS: Record<string, SettingsSection> = {
  general: "appearance",
  voice: "voice",
  account: "account",
  models: "models",
  translation: "translation",
  tools: "tools",
  context: "context",
  skills: "skills",
  memory: "memory",
  helpmates: "personas",
  machines: "machines",
  connectors: "connectors",
  customization: "customization",
  slack: "slack",
  github: "github",
};

export type Route =
  | { kind: "session"; sessionId: string }
  | { kind: "settings"; section: SettingsSection; modelId?: string }
  | { kind: "tools"; page: ToolsPage }
  | { kind: "automations" }
  | { kind: "approve"; deviceCode: string }
  | { kind: "inbox" }
  | { kind: "none" };

export function settingsSectionFromAddress(name: string | undefined): SettingsSection {
  if (!name || !Object.hasOwn(ADDRESS_SECTIONS, name)) return "appearance";
  return ADDRESS_SECTIONS[name] ?? "appearance";
}

// A malformed escape in a hand-typed or stale address must not stop the page from starting.
function decodedParam(value: string): string | undefined {
  try {
    return decodeURIComponent(value);
  } catch {
    return undefined;
  }
}

export function parseHash(hash: string): Route {
  const text = hash.startsWith("#") ? hash.slice(1) : hash;

  const session = /^\/s\/([A-Za-z0-9_-]+)$/.exec(text);
  if (session?.[1]) return { kind: "session", sessionId: session[1] };

  const approve = /^\/approve\/([A-Za-z0-9-]+)$/.exec(text);
  if (approve?.[1]) return { kind: "approve", deviceCode: approve[1] };

  const settings = /^\/settings(?:\/([^?]*))?(?:\?m=(.*))?$/.exec(text);
  if (settings) {
    const route: Route = { kind: "settings", section: settingsSectionFromAddress(settings[1]) };
    const modelId = settings[2] ? decodedParam(settings[2]) : undefined;
    if (modelId) route.modelId = modelId;
    return route;
  }

  const tools = /^\/tools(?:\/(.*))?$/.exec(text);
  if (tools) {
    const page = tools[1];
    const known = page !== undefined && (TOOLS_PAGES as readonly string[]).includes(page);
    return { kind: "tools", page: known ? (page as ToolsPage) : "menu" };
  }

  if (text === INBOX_HASH.slice(1)) return { kind: "inbox" };
  if (text === AUTOMATIONS_HASH.slice(1)) return { kind: "automations" };

  return { kind: "none" };
}

export function sessionHash(sessionId: string): string {
  return `#/s/${sessionId}`;
}

export function settingsHash(section: SettingsSection): string {
  const address = Object.keys(ADDRESS_SECTIONS).find((name) => ADDRESS_SECTIONS[name] === section) ?? "general";
  return `#/settings/${address}`;
}

export const MACHINES_SETTINGS_HASH = "#/settings/machines";

export const INBOX_HASH = "#/inbox";
export const AUTOMATIONS_HASH = "#/automations";
