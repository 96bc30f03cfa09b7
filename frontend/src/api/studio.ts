import { base } from "./addresses";
import { getJson, isObject, jsonBody } from "./json";

export interface StudioState {
  installed: boolean;
  running: boolean;
  ready: boolean;
  error: string | null;
}

export const STUDIO_UNAVAILABLE = "studio_unavailable";
const STUDIO_TIMEOUT_MS = 20_000;

/** Fails with the reply's text `detail`, else with the studio's generic code. */
async function studioRequest(path: string, post: boolean) {
  const init: RequestInit = { signal: AbortSignal.timeout(STUDIO_TIMEOUT_MS) };
  let reply;
  try {
    reply = await getJson(`${base()}/v1/brimly/studio${path}`, post ? jsonBody({}, { ...init, method: "POST" }) : init);
  } catch {
    throw new Error(STUDIO_UNAVAILABLE);
  }
  if (!reply.ok) throw new Error(typeof reply.body.detail === "string" ? reply.body.detail : STUDIO_UNAVAILABLE);
  return reply.body;
}

export function readStudioState(body: unknown): StudioState {
  const value = isObject(body) ? body : {};
  return {
    installed: value.installed === true,
    running: value.running === true,
    ready: value.ready === true,
    error: typeof value.error === "string" && value.error !== "" ? value.error : null,
  };
}

export async function getStudioState(): Promise<StudioState> {
  return readStudioState(await studioRequest("", false));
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
