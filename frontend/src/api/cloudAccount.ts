import { base } from "./addresses";
import { getJson, jsonBody, type JsonObject } from "./json";

export const SIGNIN_FAILED = "Could not complete sign-in. Please try again.";
export const SIGNIN_START_FAILED = "Could not start sign-in. Please try again.";
const SIGNIN_NOT_YET = "Sign-in is not available yet. You can keep working on this device.";
const STATUS_FAILED = "Could not check your account.";

async function post(path: string, payload: unknown) {
  return getJson(`${base()}/v1/cloud${path}`, jsonBody(payload, { method: "POST" }));
}

export async function getCloudStatus(): Promise<JsonObject & { signed_in: boolean }> {
  let reply;
  try {
    reply = await getJson(`${base()}/v1/cloud/status`);
  } catch {
    throw new Error(STATUS_FAILED);
  }
  if (!reply.ok || typeof reply.body.signed_in !== "boolean") throw new Error(STATUS_FAILED);
  return reply.body as JsonObject & { signed_in: boolean };
}

/** The browser sign-in, which the browser then finishes. */
export async function beginBrowserSignIn(provider?: string): Promise<void> {
  let reply;
  try {
    reply = await post("/login", provider ? { provider } : {});
  } catch {
    throw new Error(SIGNIN_START_FAILED);
  }
  if (reply.status === 503) throw new Error(SIGNIN_NOT_YET);
  if (!reply.ok || reply.body.ok !== true) throw new Error(SIGNIN_START_FAILED);
}

async function nativeRequest(path: string, payload: unknown): Promise<JsonObject> {
  let reply;
  try {
    reply = await post(`/native${path}`, payload);
  } catch {
    throw new Error(SIGNIN_FAILED);
  }
  if (!reply.ok) throw new Error(SIGNIN_FAILED);
  return reply.body;
}

export const startNativeSignIn = (provider: string) => nativeRequest("/start", { provider });
export const completeNativeSignIn = (state: string, code: string) => nativeRequest("/complete", { state, code });
export const cancelNativeSignIn = (state: string) => nativeRequest("/cancel", { state });
