// Every local storage key of the page. Values are text; a failing storage access counts as absent.

export const STORAGE_KEYS = {
  theme: "tasknest-theme",
  textSize: "tasknest-text-size",
  language: "taskhand.lang",
  composerDraftPrefix: "helpmate:composer-draft:v1:",
  lastSessionByAgent: "helpmate:last-session-by-agent:v1",
  railHidden: "helpmate:rail-hidden:v1",
  navCollapsed: "helpmate:nav-collapsed:v1",
  cloudOrg: "vyx.cloud.org",
  personasFlag: "vyx.flag.personas",
  slackHowItWorksCollapsed: "vyx.slack.howitworks.collapsed",
  translationModel: "translation.model.v1",
  usagePreference: "brimly.usage.preference.v1",
  usageInstall: "brimly.usage.install.v1",
  usageDelete: "brimly.usage.delete.v1",
} as const;

export function composerDraftKey(sessionId: string): string {
  return STORAGE_KEYS.composerDraftPrefix + sessionId;
}

/** Local storage is shared by every window of the page; "tab" is this document's own (session storage). */
export type StorageArea = "shared" | "tab";

function area(which: StorageArea): Storage {
  return which === "tab" ? window.sessionStorage : window.localStorage;
}

export function readStorage(key: string, which: StorageArea = "shared"): string | null {
  try {
    return area(which).getItem(key);
  } catch {
    return null;
  }
}

export function writeStorage(key: string, value: string, which: StorageArea = "shared"): void {
  try {
    area(which).setItem(key, value);
  } catch {
    // Storage can be full or disabled; the setting then lasts for this page load only.
  }
}

export function removeStorage(key: string, which: StorageArea = "shared"): void {
  try {
    area(which).removeItem(key);
  } catch {
    // Nothing to do: an unreadable entry already counts as absent.
  }
}

export function readFlag(key: string, fallback: boolean): boolean {
  const value = readStorage(key);
  if (value === "1") return true;
  if (value === "0") return false;
  return fallback;
}

export function writeFlag(key: string, on: boolean): void {
  writeStorage(key, on ? "1" : "0");
}
