import { base } from "./addresses";
import { apiFetch } from "./client";
import { getJson, HttpStatusError, isObject, listOf, text } from "./json";

export interface Health {
  model?: string;
}

export interface CloudAuth {
  kind?: string;
  domain?: string;
  client_id?: string;
  audience?: string;
}

export interface Capabilities {
  cloudMode: boolean;
  wallet: boolean;
  auth?: CloudAuth;
  cloudBase?: string;
}

const DESKTOP_CAPABILITIES: Capabilities = { cloudMode: false, wallet: true };

let cloudBase: string | undefined;
let lastCapabilities: Capabilities = DESKTOP_CAPABILITIES;

export function knownCloudBase(): string | undefined {
  return cloudBase;
}

/** What the last capabilities read said; desktop mode with the key wallet before any read. */
export function knownCapabilities(): Capabilities {
  return lastCapabilities;
}

/** Rejects on a network failure, a failure status or when `timeoutMs` passes: the caller retries. */
export async function getHealth(timeoutMs?: number): Promise<Health> {
  const response = await apiFetch(`${base()}/v1/health`, { timeoutMs });
  if (!response.ok) throw new HttpStatusError(`health: ${response.status}`, response.status);
  let body: unknown = {};
  try {
    body = await response.json();
  } catch {
    body = {};
  }
  return { model: isObject(body) ? text(body.model) : undefined };
}

export function readCapabilities(body: unknown): Capabilities {
  if (!isObject(body)) return DESKTOP_CAPABILITIES;
  const result: Capabilities = { cloudMode: body.mode === "cloud", wallet: body.wallet !== false };
  if (isObject(body.auth)) {
    result.auth = {
      kind: text(body.auth.kind),
      domain: text(body.auth.domain),
      client_id: text(body.auth.client_id),
      audience: text(body.auth.audience),
    };
  }
  if (isObject(body.cloud) && typeof body.cloud.base === "string" && body.cloud.base) {
    result.cloudBase = body.cloud.base.replace(/\/+$/, "");
  }
  return result;
}

/** A failing read counts as desktop mode with the key wallet on. */
export async function getCapabilities(): Promise<Capabilities> {
  try {
    const response = await apiFetch(`${base()}/v1/capabilities`);
    if (!response.ok) return DESKTOP_CAPABILITIES;
    const capabilities = readCapabilities(await response.json());
    if (capabilities.cloudBase) cloudBase = capabilities.cloudBase;
    lastCapabilities = capabilities;
    return capabilities;
  } catch {
    return DESKTOP_CAPABILITIES;
  }
}

export interface Me {
  orgs: { id: string; name?: string }[];
  org_id?: string;
  policies: { key_push: boolean };
}

export async function getMe(init: RequestInit = {}): Promise<Me> {
  const { ok, status, body } = await getJson(`${base()}/v1/me`, init);
  if (!ok) throw new HttpStatusError(`me: ${status}`, status);
  const orgs = listOf(body, "orgs").flatMap((org) => (isObject(org) && typeof org.id === "string" ? [{ id: org.id, name: text(org.name) }] : []));
  const policies = isObject(body.policies) ? body.policies : {};
  return { orgs, org_id: text(body.org_id), policies: { key_push: policies.key_push !== false } };
}
