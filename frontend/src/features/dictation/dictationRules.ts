// Plain rules of dictation as the page shows it: status, sizes, progress, the meter, the transcript.

export interface DictationStatus {
  recording: boolean;
  model_installed: boolean;
  model_verified: boolean;
  test_passed: boolean;
  download_in_progress: boolean;
  model_bytes?: number;
  supported: boolean;
  compatibility_reason?: string | null;
}

export interface DownloadProgress {
  downloaded: number;
  total?: number;
}

export const DEFAULT_MODEL_BYTES = 147964211;
export const LEVEL_POLL_MS = 100;
export const TIMER_TICK_MS = 250;
export const METER_LENGTH = 14;

const MIB = 1_048_576;

/** A status record from a command, or null when the answer is not one. */
export function readStatus(answer: unknown): DictationStatus | null {
  if (!answer || typeof answer !== "object" || Array.isArray(answer)) return null;
  const value = answer as Record<string, unknown>;
  const flag = (key: string) => value[key] === true;
  return {
    recording: flag("recording"),
    model_installed: flag("model_installed"),
    model_verified: flag("model_verified"),
    test_passed: flag("test_passed"),
    download_in_progress: flag("download_in_progress"),
    model_bytes: typeof value.model_bytes === "number" ? value.model_bytes : undefined,
    supported: flag("supported"),
    compatibility_reason: typeof value.compatibility_reason === "string" ? value.compatibility_reason : null,
  };
}

export function isUsable(status: DictationStatus | null): boolean {
  return Boolean(status && status.supported && status.model_verified && status.test_passed);
}

export function modelBytes(status: DictationStatus | null): number {
  return status?.model_bytes ?? DEFAULT_MODEL_BYTES;
}

/** Whole MiB, "0 MiB" for zero or missing. */
export function formatMiB(bytes: number | undefined | null): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes <= 0) return "0 MiB";
  return `${Math.round(bytes / MIB)} MiB`;
}

/** The payload of a download-progress event, or null when it is not one. */
export function readProgress(payload: unknown): DownloadProgress | null {
  if (!payload || typeof payload !== "object") return null;
  const { downloaded_bytes: downloaded, total_bytes: total } = payload as Record<string, unknown>;
  if (typeof downloaded !== "number") return null;
  return { downloaded, total: typeof total === "number" && total > 0 ? total : undefined };
}

export function progressTotal(progress: DownloadProgress, status: DictationStatus | null): number {
  return progress.total || status?.model_bytes || 1;
}

export function progressPercent(progress: DownloadProgress, status: DictationStatus | null): number {
  return Math.min(100, Math.round((progress.downloaded / progressTotal(progress, status)) * 100));
}

/** The meter keeps the last readings; anything but a number adds nothing. */
export function pushLevel(levels: readonly number[], reading: unknown): number[] {
  if (typeof reading !== "number" || !Number.isFinite(reading)) return levels as number[];
  return [...levels, reading].slice(-METER_LENGTH);
}

/** Minutes and two-digit seconds. */
export function formatElapsed(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** The composer text with the transcript appended after one space; a blank transcript changes nothing. */
export function appendTranscript(text: string, transcript: string): string {
  const words = transcript.trim();
  if (words === "") return text;
  const before = text.trimEnd();
  return before === "" ? words : `${before} ${words}`;
}

/** The error's own message, else the view's fallback text. */
export function errorMessage(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error !== "") return error;
  return fallback;
}
