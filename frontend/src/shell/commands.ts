import { pickWorkspaceOnServer } from "../api/workspaces";
import { invokeOptional } from "./invoke";
import { isDesktopMode } from "./pageApi";

export const FALLBACK_VERSION = "1.0.0";
const PLAIN_VERSION = /^\d+\.\d+\.\d+$/;

export function versionLabel(answer: unknown): string {
  return typeof answer === "string" && PLAIN_VERSION.test(answer) ? answer : FALLBACK_VERSION;
}

export async function appVersion(): Promise<string> {
  return versionLabel(await invokeOptional("app_version"));
}

/** A switch shows what the command answered, not what was asked for. */
export async function readSwitch(command: "get_autostart" | "get_keep_awake"): Promise<boolean> {
  return Boolean(await invokeOptional(command));
}

export async function setSwitch(command: "set_autostart" | "set_keep_awake", enabled: boolean): Promise<boolean> {
  return Boolean(await invokeOptional(command, { enabled }));
}

/** The chosen folder, or null when nothing was chosen. */
export async function chooseFolder(desktop = isDesktopMode()): Promise<string | null> {
  if (desktop) {
    const answer = await invokeOptional("pick_folder");
    return typeof answer === "string" && answer !== "" ? answer : null;
  }
  try {
    return await pickWorkspaceOnServer();
  } catch {
    return null;
  }
}
