import { STUDIO_UNAVAILABLE, type StudioState } from "../../api/studio";

export const STUDIO_POLL_MS = 2_000;

const KNOWN_CODES = new Set([
  "studio_stopped",
  "studio_authentication",
  "studio_timeout",
  "studio_install",
  "studio_start_failed",
  "studio_not_ready",
  STUDIO_UNAVAILABLE,
  "studio_capability",
]);

/** The text key of an error code; an unknown code reads as the generic one. */
export function studioErrorKey(code: string): string {
  return `studio.errors.${KNOWN_CODES.has(code) ? code : STUDIO_UNAVAILABLE}`;
}

/** The code a failed action reports. */
export function studioErrorCode(error: unknown): string {
  return error instanceof Error && error.message ? error.message : STUDIO_UNAVAILABLE;
}

/** A shell command's rejection, whose text reaches the user as it stands. */
export class StudioCommandFailure extends Error {}

/** Runs a shell command of the studio; its rejection keeps the command's own text. */
export async function studioCommand(call: () => Promise<unknown>): Promise<void> {
  try {
    await call();
  } catch (failure) {
    const text = failure instanceof Error ? failure.message : typeof failure === "string" ? failure : "";
    throw text ? new StudioCommandFailure(text) : new Error(STUDIO_UNAVAILABLE);
  }
}

/** What a failed action shows: the studio's code for its agent-server rows, a command's own text. */
export type StudioFailure = { code: string } | { text: string };

export function studioFailure(error: unknown): StudioFailure {
  return error instanceof StudioCommandFailure ? { text: error.message } : { code: studioErrorCode(error) };
}

export function studioStatusKey(state: StudioState | null): string {
  if (!state) return "studio.checking";
  if (state.ready) return "studio.ready";
  if (state.running) return "studio.starting";
  return "studio.notRunning";
}

/**
 * Neither "Ready to open" nor "Checking workspace…" is shown beside an error: the error says
 * the studio could not be reached or opened, which they would contradict.
 */
export function studioStatusShown(state: StudioState | null, failing: boolean): boolean {
  return !failing || (state !== null && !state.ready);
}

export interface StudioActions {
  start: boolean;
  open: boolean;
  stop: boolean;
  install: boolean;
}

export function studioActions(state: StudioState | null): StudioActions {
  if (!state) return { start: false, open: false, stop: false, install: false };
  return { start: !state.running, open: state.ready, stop: state.running, install: !state.installed };
}
