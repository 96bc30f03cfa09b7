import { WINDOW_EVENTS } from "../shell/events";
import { apiToken } from "../shell/globals";
import { readStorage, STORAGE_KEYS } from "../shell/storage";
import { base } from "./addresses";

const UNAUTHORIZED_THROTTLE_MS = 2000;
// Remote machines, the cloud and the account views handle their own 401. The machine list
// itself counts as a machine request too.
const UNAUTHORIZED_EXEMPT = ["/v1/machines/", "/v1/cloud/", "/v1/brimly/account/"];
const MACHINE_LIST = /\/v1\/machines(?:[?#]|$)/;

let lastUnauthorizedAt: number | null = null;

export function resetUnauthorizedThrottleForTesting(): void {
  lastUnauthorizedAt = null;
}

function organisationId(): string | null {
  const org = readStorage(STORAGE_KEYS.cloudOrg);
  return org ? org : null;
}

function reportsUnauthorized(url: string): boolean {
  if (!url.startsWith(base())) return false;
  return !UNAUTHORIZED_EXEMPT.some((part) => url.includes(part)) && !MACHINE_LIST.test(url);
}

function reportUnauthorized(): void {
  const now = Date.now();
  if (lastUnauthorizedAt !== null && now - lastUnauthorizedAt < UNAUTHORIZED_THROTTLE_MS) return;
  lastUnauthorizedAt = now;
  window.dispatchEvent(new CustomEvent(WINDOW_EVENTS.apiUnauthorized));
}

/**
 * How long a request without a limit of its own may take, its body included: 30 s. A server
 * that accepts the connection and never answers would otherwise hold the view forever.
 */
export const DEFAULT_REQUEST_LIMIT_MS = 30_000;

/** A request that ran out of time; it fails the way a network failure does. */
export class RequestTimeoutError extends TypeError {
  constructor() {
    super("The agent server did not answer in time.");
    this.name = "RequestTimeoutError";
  }
}

export interface ApiRequestInit extends RequestInit {
  /** This request's own limit in ms; null for a request that waits for the user (a picker). */
  timeoutMs?: number | null;
}

interface LimitedSignal {
  signal?: AbortSignal;
  expired: () => boolean;
  stop: () => void;
}

// Aborts when the caller aborts or the time is up. The timer stays armed after the answer's
// headers so that a body that stalls is cut too; aborting a finished exchange does nothing.
function limitedSignal(limitMs: number | null, caller: AbortSignal | null | undefined): LimitedSignal {
  if (limitMs === null) return { signal: caller ?? undefined, expired: () => false, stop: () => undefined };
  const controller = new AbortController();
  let expired = false;
  const forward = () => controller.abort(caller?.reason);
  const stop = () => {
    clearTimeout(timer);
    caller?.removeEventListener("abort", forward);
  };
  const timer = setTimeout(() => {
    expired = true;
    stop();
    controller.abort(new RequestTimeoutError());
  }, limitMs);
  if (caller?.aborted) controller.abort(caller.reason);
  else caller?.addEventListener("abort", forward, { once: true });
  return { signal: controller.signal, expired: () => expired, stop };
}

/** The one request function towards the agent server; the answer comes back unchanged. */
export async function apiFetch(url: string, init: ApiRequestInit = {}): Promise<Response> {
  const { timeoutMs = DEFAULT_REQUEST_LIMIT_MS, ...options } = init;
  const headers = new Headers(options.headers);
  const token = apiToken();
  if (token) headers.set("X-Taskhand-Token", token);
  const org = organisationId();
  if (org) headers.set("X-VYX-Org", org);
  const limit = limitedSignal(timeoutMs, options.signal);
  let response: Response;
  try {
    response = await fetch(url, { ...options, headers, signal: limit.signal });
  } catch (failure) {
    limit.stop();
    throw limit.expired() ? new RequestTimeoutError() : failure;
  }
  if (response.status === 401 && reportsUnauthorized(url)) reportUnauthorized();
  return response;
}
