// The cloud service's own records: straight to the cloud base in cloud mode, else through
// the agent server's cloud proxy.
import { apiToken } from "../shell/globals";
import { base, pathParam } from "./addresses";
import { apiFetch } from "./client";
import { isObject, listOf, readJsonReply, text, type JsonObject, type JsonReply } from "./json";
import { knownCapabilities, knownCloudBase } from "./service";

export async function cloudFetch(path: string, init: RequestInit = {}): Promise<Response> {
  const cloudBase = knownCloudBase();
  if (knownCapabilities().cloudMode && cloudBase) {
    const headers = new Headers();
    const given = new Headers(init.headers);
    const type = given.get("Content-Type");
    if (type) headers.set("Content-Type", type);
    headers.set("Authorization", `Bearer ${apiToken()}`);
    return fetch(`${cloudBase}${path}`, { ...init, headers });
  }
  return apiFetch(`${base()}/v1/cloud${path.replace(/^\/v1/, "")}`, init);
}

type CloudReply = JsonReply;

async function cloudJson(path: string, init: RequestInit = {}): Promise<CloudReply> {
  return readJsonReply(await cloudFetch(path, init));
}

function post(path: string, payload: unknown): Promise<CloudReply> {
  return cloudJson(path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(payload) });
}

function withQuery(path: string, query: Record<string, string | undefined>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) if (value !== undefined) params.set(key, value);
  const search = params.toString();
  return search ? `${path}?${search}` : path;
}

/** Success is the status alone. */
async function statusOnly(reply: Promise<CloudReply>): Promise<void> {
  const { ok, status } = await reply;
  if (!ok) throw new Error(`http ${status}`);
}

const entries = (body: JsonObject, key: string) => listOf(body, key).filter(isObject);

export async function getConnections(): Promise<JsonObject[]> {
  const { ok, body } = await cloudJson("/v1/connections").catch(() => ({ ok: false, status: 0, body: {} }));
  return ok ? entries(body, "connections") : [];
}

export interface RoutingChoice {
  scope: string;
  machine_id?: string;
  persona?: string;
}

export async function setConnectionRouting(connection: string, choice: RoutingChoice): Promise<{ ok: true } | { ok: false; error: string }> {
  const payload: JsonObject = { scope: choice.scope, machine_id: choice.machine_id ?? "" };
  if (choice.persona !== undefined) payload.persona = choice.persona;
  const { ok, status } = await post(`/v1/connections/${pathParam(connection)}/routing`, payload);
  return ok ? { ok: true } : { ok: false, error: `http ${status}` };
}

export interface Delegation {
  user_id: string;
  machine_credential: string;
}

export async function delegateConnection(connection: string, sealPubkey: string, machineId: string): Promise<Delegation> {
  const { ok, status, body } = await post(`/v1/connections/${pathParam(connection)}/delegate`, { seal_pubkey: sealPubkey, machine_id: machineId });
  if (!ok) throw new Error(text(body.detail) ?? text(body.error) ?? `http ${status}`);
  return { user_id: text(body.user_id) ?? "", machine_credential: text(body.machine_credential) ?? "" };
}

export function removeConnectionHolder(connection: string, holder: string): Promise<void> {
  return statusOnly(cloudJson(`/v1/connections/${pathParam(connection)}/holders/${pathParam(holder)}`, { method: "DELETE" }));
}

export async function getSubscriptions(connector?: string): Promise<JsonObject[]> {
  const { body } = await cloudJson(withQuery("/v1/subscriptions", { connector: connector || undefined }));
  return entries(body, "subscriptions");
}

export function removeSubscription(source: string): Promise<void> {
  return statusOnly(post("/v1/subscriptions/remove", { source }));
}

export async function getPeople(connector: string, scope?: string): Promise<JsonObject[]> {
  const { body } = await cloudJson(withQuery("/v1/people", { connector, scope }));
  return entries(body, "people");
}

export function addPerson(connector: string, scope: string, member: string, name = ""): Promise<void> {
  return statusOnly(post("/v1/people", { connector, scope, member, name }));
}

export function removePerson(connector: string, scope: string, member: string): Promise<void> {
  return statusOnly(post("/v1/people/remove", { connector, scope, member }));
}

export async function getConfigurations(connector = "github"): Promise<JsonObject[]> {
  const { body } = await cloudJson(withQuery("/v1/configurations", { connector }));
  return entries(body, "configurations");
}

export class ConfigurationError extends Error {
  constructor(
    message: string,
    readonly heldBy: unknown,
  ) {
    super(message);
  }
}

async function configurationReply(reply: Promise<CloudReply>): Promise<JsonObject> {
  const { ok, status, body } = await reply;
  if (ok) return isObject(body.configuration) ? body.configuration : {};
  const detail = isObject(body.detail) ? body.detail : body;
  throw new ConfigurationError(text(detail.error) ?? text(body.detail) ?? `http ${status}`, detail.held_by);
}

export function createConfiguration(fields: JsonObject): Promise<JsonObject> {
  return configurationReply(post("/v1/configurations", { ...fields, connector: "github" }));
}

export function editConfiguration(name: string, changes: JsonObject): Promise<JsonObject> {
  return configurationReply(post(`/v1/configurations/${pathParam(name)}/edit`, changes));
}

export function deleteConfiguration(name: string): Promise<void> {
  return statusOnly(cloudJson(`/v1/configurations/${pathParam(name)}`, { method: "DELETE" }));
}
