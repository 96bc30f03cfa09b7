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

/** The one request function towards the agent server; the answer comes back unchanged. */
export async function apiFetch(url: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  const token = apiToken();
  if (token) headers.set("X-Taskhand-Token", token);
  const org = organisationId();
  if (org) headers.set("X-VYX-Org", org);
  const response = await fetch(url, { ...init, headers });
  if (response.status === 401 && reportsUnauthorized(url)) reportUnauthorized();
  return response;
}
