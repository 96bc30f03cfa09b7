import { invokeRequired } from "../../shell/invoke";

export interface UpdateRelease {
  version: string;
  notes: string;
}

export const FIRST_CHECK_DELAY_MS = 2_000;
export const CHECK_INTERVAL_MS = 1_800_000;

const PLAIN_VERSION = /^\d+\.\d+\.\d+$/;

/** The release the shell answered, or null when there is none (or the answer is not one). */
export function releaseFromAnswer(answer: unknown): UpdateRelease | null {
  if (!answer || typeof answer !== "object") return null;
  const { version, notes } = answer as Record<string, unknown>;
  if (typeof version !== "string" || version === "") return null;
  return { version, notes: typeof notes === "string" ? notes : "" };
}

/** An announced release counts only with a plain version and text notes. */
export function releaseFromEvent(detail: unknown): UpdateRelease | null {
  if (!detail || typeof detail !== "object") return null;
  const { version, notes } = detail as Record<string, unknown>;
  if (typeof version !== "string" || !PLAIN_VERSION.test(version) || typeof notes !== "string") return null;
  return { version, notes };
}

export type UpdateErrorKey = "updates.errorNetwork" | "updates.errorService" | "updates.errorOther";

export function updateErrorKey(error: unknown): UpdateErrorKey {
  const text = error instanceof Error ? error.message : String(error ?? "");
  if (text.includes("UPDATE_NETWORK")) return "updates.errorNetwork";
  if (text.includes("UPDATE_SERVICE")) return "updates.errorService";
  return "updates.errorOther";
}

let pending: Promise<UpdateRelease | null> | null = null;

/** Every caller while a check runs shares its answer instead of starting another call. */
export function checkForUpdate(): Promise<UpdateRelease | null> {
  if (!pending) {
    const call = invokeRequired("check_for_update").then(releaseFromAnswer);
    pending = call;
    const clear = () => {
      if (pending === call) pending = null;
    };
    call.then(clear, clear);
  }
  return pending;
}

export function installUpdate(): Promise<unknown> {
  return invokeRequired("install_update");
}
