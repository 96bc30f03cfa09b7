import { isObject } from "./json";
import { serviceRequest } from "./productServices";

export interface StudioState {
  installed: boolean;
  running: boolean;
  ready: boolean;
  error: string | null;
}

export const STUDIO_UNAVAILABLE = "studio_unavailable";
const STUDIO_TIMEOUT_MS = 20_000;

const studioRequest = (path: string, post: boolean) =>
  serviceRequest(`/studio${path}`, { method: post ? "POST" : "GET", failure: STUDIO_UNAVAILABLE, timeoutMs: STUDIO_TIMEOUT_MS });

export function readStudioState(body: unknown): StudioState {
  const value = isObject(body) ? body : {};
  return {
    installed: value.installed === true,
    running: value.running === true,
    ready: value.ready === true,
    error: typeof value.error === "string" && value.error !== "" ? value.error : null,
  };
}

/** A state whose flags are not booleans, or whose error is not text, is no state at all. */
export function isStudioState(body: unknown): boolean {
  if (!isObject(body)) return false;
  const flags = [body.installed, body.running, body.ready].every((flag) => typeof flag === "boolean");
  return flags && (body.error === undefined || body.error === null || typeof body.error === "string");
}

export async function getStudioState(): Promise<StudioState> {
  const body = await studioRequest("", false);
  if (!isStudioState(body)) throw new Error(STUDIO_UNAVAILABLE);
  return readStudioState(body);
}

export async function startStudio(): Promise<void> {
  await studioRequest("/start", true);
}

/** The address at which the studio's page is served. */
export async function openStudioOnServer(): Promise<string> {
  const body = await studioRequest("/open", true);
  if (typeof body.url !== "string" || body.url === "") throw new Error(STUDIO_UNAVAILABLE);
  return body.url;
}

export async function stopStudioOnServer(): Promise<void> {
  await studioRequest("/stop", true);
}
