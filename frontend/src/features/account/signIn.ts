import {
  beginBrowserSignIn,
  cancelNativeSignIn,
  completeNativeSignIn,
  getCloudStatus,
  SIGNIN_FAILED,
  SIGNIN_START_FAILED,
  startNativeSignIn,
} from "../../api/cloudAccount";
import type { JsonObject } from "../../api/json";
import { pageApi } from "../../shell/pageApi";

export const INVALID_RESPONSE = "Invalid sign-in response.";
export const MAX_CODE_LENGTH = 8192;
export const MAX_STATUS_READS = 90;

export class SignInCancelled extends Error {
  constructor() {
    super("Sign-in cancelled.");
  }
}

export interface HandshakeEnvironment {
  desktop: boolean;
  platform: string;
  nativeApple: unknown;
}

/**
 * The desktop shell signs in natively on macOS and Linux; Apple only on macOS,
 * and only when the shell says it can.
 */
export function usesNativeHandshake(provider: string, env: HandshakeEnvironment): boolean {
  if (!env.desktop) return false;
  if (provider === "apple") return env.platform === "macos" && env.nativeApple === true;
  return env.platform === "macos" || env.platform === "linux";
}

/** The code of a successful answer, else null. */
export function authenticateCode(answer: unknown): string | null {
  if (!answer || typeof answer !== "object") return null;
  const { ok, code } = answer as Record<string, unknown>;
  if (ok !== true || typeof code !== "string") return null;
  return code.length >= 1 && code.length <= MAX_CODE_LENGTH ? code : null;
}

/** Wait before the next status read, given how many reads are done. */
export function statusPollDelay(readsDone: number): number {
  return readsDone <= 40 ? 500 : 2_000;
}

export interface HandshakeSteps {
  start: (provider: string) => Promise<JsonObject>;
  authenticate: (args: { operation: string; state: string; url: string | null }) => Promise<unknown>;
  complete: (state: string, code: string) => Promise<unknown>;
  cancel: (state: string) => Promise<unknown>;
}

function rejectionText(error: unknown): string {
  return error instanceof Error ? error.message : String(error ?? "");
}

export async function nativeHandshake(provider: string, steps: HandshakeSteps): Promise<void> {
  const started = await steps.start(provider);
  const { state, authorize_url: authorizeUrl } = started;
  if (typeof state !== "string" || typeof authorizeUrl !== "string") throw new Error(INVALID_RESPONSE);
  try {
    let answer: unknown;
    try {
      const apple = provider === "apple";
      answer = await steps.authenticate({ operation: apple ? "apple" : "web", state, url: apple ? null : authorizeUrl });
    } catch (failure) {
      if (rejectionText(failure) === "cancelled") throw new SignInCancelled();
      throw failure;
    }
    const code = authenticateCode(answer);
    if (!code) throw new Error(SIGNIN_FAILED);
    await steps.complete(state, code);
  } catch (failure) {
    void steps.cancel(state).catch(() => undefined);
    throw failure instanceof SignInCancelled ? failure : new Error(SIGNIN_FAILED);
  }
}

const shellSteps: HandshakeSteps = {
  start: startNativeSignIn,
  authenticate: async (args) => {
    const invoke = pageApi()?.core?.invoke;
    if (typeof invoke !== "function") throw new Error(SIGNIN_FAILED);
    return invoke("account_authenticate", args);
  },
  complete: completeNativeSignIn,
  cancel: cancelNativeSignIn,
};

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Reads the cloud status until it says signed in; null when it never does. */
export async function waitForSignedIn(
  read: () => Promise<{ signed_in: boolean }> = getCloudStatus,
  wait: (ms: number) => Promise<unknown> = sleep,
  stillWanted: () => boolean = () => true,
): Promise<{ signed_in: boolean } | null> {
  for (let done = 0; done < MAX_STATUS_READS; done++) {
    await wait(statusPollDelay(done));
    if (!stillWanted()) return null;
    const status = await read().catch(() => null);
    if (status?.signed_in) return status;
  }
  return null;
}

/** Signs in by the native handshake where it applies, else through the browser. */
export async function signIn(provider: string, env: HandshakeEnvironment): Promise<void> {
  if (usesNativeHandshake(provider, env)) await nativeHandshake(provider, shellSteps);
  else await beginBrowserSignIn(provider || undefined);
}

export function signInErrorText(error: unknown): string | null {
  if (error instanceof SignInCancelled) return null;
  const text = rejectionText(error);
  return text || SIGNIN_START_FAILED;
}
