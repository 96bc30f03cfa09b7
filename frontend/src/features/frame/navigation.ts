import { recordScreenView } from "../usage/usageReports";
import { AUTOMATIONS_HASH, INBOX_HASH, MACHINES_SETTINGS_HASH, sessionHash, settingsHash, type SettingsSection, type ToolsPage } from "../../routes/hash";

export type View =
  | { kind: "conversation" }
  | { kind: "settings"; section: SettingsSection; modelId?: string }
  | { kind: "tools"; page: ToolsPage }
  | { kind: "inbox" }
  | { kind: "automations" };

/** The hash that belongs to a view the user navigated to; null leaves the address alone. */
export function hashForView(view: View, sessionId: string | undefined, approvalPending: boolean): string | null {
  if (approvalPending) return null;
  if (view.kind === "settings") {
    if (view.section === "machines") return MACHINES_SETTINGS_HASH;
    if (view.section === "models" && view.modelId) return `${settingsHash("models")}?m=${encodeURIComponent(view.modelId)}`;
    return settingsHash(view.section);
  }
  if (view.kind === "inbox") return INBOX_HASH;
  if (view.kind === "automations") return AUTOMATIONS_HASH;
  if (view.kind === "tools") return view.page === "menu" ? "#/tools" : `#/tools/${view.page}`;
  return sessionId ? sessionHash(sessionId) : "";
}

export function replaceHash(hash: string): void {
  const url = `${window.location.pathname}${window.location.search}${hash}`;
  if (`${window.location.pathname}${window.location.search}${window.location.hash}` !== url) {
    window.history.replaceState(window.history.state, "", url);
    // Replacing the address fires no hashchange, so the screen view is recorded here.
    recordScreenView(hash);
  }
}
