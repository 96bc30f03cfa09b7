import { apiFetch } from "./client";
import { base, pathParam } from "./addresses";
import { getJson, isObject, jsonBody, type JsonObject } from "./json";
import { postResult } from "./result";

export const SIGNIN_FAILED = "Could not complete sign-in. Please try again.";
export const SIGNIN_START_FAILED = "Could not start sign-in. Please try again.";
const SIGNIN_NOT_YET = "Sign-in is not available yet. You can keep working on this device.";
const STATUS_FAILED = "Could not check your account.";
export const SIGNOUT_FAILED = "Could not sign out.";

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

/** A failure status, a network error or an answer that is not a JSON object all fail the sign-in. */
async function nativeRequest(path: string, payload: unknown): Promise<JsonObject> {
  try {
    const response = await apiFetch(`${base()}/v1/cloud/native${path}`, jsonBody(payload, { method: "POST" }));
    const body: unknown = await response.json();
    if (response.ok && isObject(body)) return body;
  } catch {
    // Falls through to the one failure text.
  }
  throw new Error(SIGNIN_FAILED);
}

export const startNativeSignIn = (provider: string) => nativeRequest("/start", { provider });
export const completeNativeSignIn = (state: string, code: string) => nativeRequest("/complete", { state, code });
export const cancelNativeSignIn = (state: string) => nativeRequest("/cancel", { state });

export async function signOutOfCloud(): Promise<void> {
  let reply;
  try {
    reply = await post("/logout", {});
  } catch {
    throw new Error(SIGNOUT_FAILED);
  }
  if (reply.body.ok !== true) throw new Error(SIGNOUT_FAILED);
}

export const revokeCloudConnection = (connection: string) => postResult(`${base()}/v1/cloud/connections/${pathParam(connection)}/revoke`);
