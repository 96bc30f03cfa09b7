import { sealForMachine } from "../crypto/sealForMachine";
import { apiBase, base, machineBase, pathParam } from "./addresses";
import { getJson, isObject, text, type JsonObject } from "./json";
import { patchResult, postResult, replyError, resultRequest } from "./result";

export const CONNECTORS_UNAVAILABLE = "Connected apps are temporarily unavailable.";
export const MACHINE_UNREACHABLE = "machine unreachable";

export interface ConnectorField {
  name: string;
  label: string;
  secret: boolean;
}

export interface Connector {
  name: string;
  title: string;
  fields: ConnectorField[];
  managed: boolean;
  managed_paused: boolean;
  connected: boolean;
  tools_enabled: boolean;
  mcp: boolean;
  raw: JsonObject;
}

function readField(value: unknown): ConnectorField[] {
  if (typeof value === "string") return [{ name: value, label: value, secret: /key|token|secret|password/i.test(value) }];
  if (!isObject(value) || typeof value.name !== "string") return [];
  return [{ name: value.name, label: text(value.label) ?? value.name, secret: value.secret === true || value.type === "password" }];
}

export function readConnector(value: unknown): Connector[] {
  if (!isObject(value) || typeof value.name !== "string") return [];
  return [
    {
      name: value.name,
      title: text(value.title) ?? value.name,
      fields: Array.isArray(value.fields) ? value.fields.flatMap(readField) : [],
      managed: value.managed === true,
      managed_paused: value.managed_paused === true,
      connected: value.connected === true,
      tools_enabled: value.tools_enabled !== false,
      mcp: value.mcp === true,
      raw: value,
    },
  ];
}

const local = (path: string) => `${base()}/v1/connectors${path}`;
const onMachine = (machineId: string | null, path: string) => `${apiBase(machineId)}/v1/connectors${path}`;
const named = (connector: string) => `/${pathParam(connector)}`;

/** The connector list of this computer (null) or of a machine. */
export async function getConnectors(machineId: string | null = null): Promise<Connector[]> {
  let reply;
  try {
    reply = await getJson(onMachine(machineId, ""));
  } catch {
    throw new Error(machineId ? MACHINE_UNREACHABLE : CONNECTORS_UNAVAILABLE);
  }
  if (!reply.ok) throw new Error(machineId ? MACHINE_UNREACHABLE : CONNECTORS_UNAVAILABLE);
  const list = reply.body.connectors;
  if (!Array.isArray(list)) throw new Error(CONNECTORS_UNAVAILABLE);
  return list.flatMap(readConnector);
}

export const connectDirect = (c: string, fields: Record<string, string>) => postResult(local(`${named(c)}/connect`), { fields });

export interface ManagedOptions {
  access?: string;
  flow?: string;
}

export function connectManaged(c: string, options: ManagedOptions = {}) {
  const payload: JsonObject = {};
  if (options.access) payload.access = options.access;
  if (c === "github" && options.flow) payload.flow = options.flow;
  return postResult(local(`${named(c)}/connect-managed`), payload);
}

export const connectManagedOnMachine = (c: string, machineId: string, machineName: string) =>
  postResult(local(`${named(c)}/connect-managed`), { machine_id: machineId, machine_name: machineName });
export const connectToolServer = (c: string) => postResult(local(`${named(c)}/mcp-connect`));
export const disconnect = (machineId: string | null, c: string) => postResult(onMachine(machineId, `${named(c)}/disconnect`));
export const setTools = (machineId: string | null, c: string, enabled: boolean) => patchResult(onMachine(machineId, `${named(c)}/tools`), { enabled });

export function allowUser(c: string, user: { user_id: string; team_id?: string; name?: string }) {
  return postResult(local(`${named(c)}/allow`), user);
}
export function disallowUser(c: string, user: { user_id: string; team_id?: string }) {
  return postResult(local(`${named(c)}/disallow`), user);
}
export const answerUnauthorized = (c: string, user: string, action: string) =>
  postResult(local(`${named(c)}/unauthorized/${pathParam(user)}`), { action });
export const disconnectAccount = (c: string, account: string) => postResult(local(`${named(c)}/accounts/${pathParam(account)}/disconnect`));
export const makeAccountDefault = (c: string, account: string) => postResult(local(`${named(c)}/accounts/${pathParam(account)}/default`));
/** The hand-off information; `ok` false is an answer too (its `reason` says why it can't move). */
export async function getHandoffInfo(c: string): Promise<JsonObject> {
  const { ok, status, body } = await getJson(local(`${named(c)}/handoff-info`));
  if (!ok) throw new Error(replyError(status, body));
  return body;
}
export function delegate(c: string, sealPubkey?: string, machineId?: string) {
  const payload: JsonObject = {};
  if (sealPubkey) payload.seal_pubkey = sealPubkey;
  if (machineId) payload.machine_id = machineId;
  return postResult(local(`${named(c)}/delegate`), payload);
}
export const forgetLocal = (c: string) => postResult(local(`${named(c)}/forget-local`));

/** A direct connection on another machine: the form's values leave this page sealed for its key. */
export function connectSealed(machineId: string, sealPubkey: unknown, c: string, fields: Record<string, string>) {
  const sealed = sealForMachine(sealPubkey, { fields });
  return postResult(`${machineBase(machineId)}/connectors/${pathParam(c)}/connect-sealed`, { sealed_b64: sealed });
}

export type GrantResult = JsonObject | { ok: false; error: string };

export async function sendManagedGrantSealed(machineId: string, c: string, sealedB64: string): Promise<GrantResult> {
  try {
    const { ok, status, body } = await getJson(`${machineBase(machineId)}/connectors/${pathParam(c)}/managed-grant-sealed`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ sealed_b64: sealedB64 }),
    });
    if (ok && body.ok !== false) return body;
    return { ok: false, error: text(body.error) ?? text(body.message) ?? `HTTP ${status}` };
  } catch (failure) {
    return { ok: false, error: failure instanceof Error ? failure.message : "network" };
  }
}

export const handoffSealed = (machineId: string, c: string, sealPubkey: string, grant: unknown) =>
  postResult(`${machineBase(machineId)}/p/v1/connectors/${pathParam(c)}/handoff-sealed`, { seal_pubkey: sealPubkey, grant });
export const forgetOnMachine = (machineId: string, c: string) => postResult(`${machineBase(machineId)}/p/v1/connectors/${pathParam(c)}/forget-local`);

// Provider-specific rows.
export const getSlackStatus = () => resultRequest(local("/slack/status"));
export const getGithubStatus = () => resultRequest(local("/github/status"));

export async function getSlackDirectory(workspace: string, q = ""): Promise<JsonObject> {
  return resultRequest(`${local(`/slack/workspaces/${pathParam(workspace)}/directory`)}?q=${encodeURIComponent(q)}`);
}
export async function getSlackChannels(machineId: string | null, workspace: string, q = ""): Promise<JsonObject> {
  return resultRequest(`${onMachine(machineId, `/slack/workspaces/${pathParam(workspace)}/channels`)}?q=${encodeURIComponent(q)}`);
}
export const disconnectSlackWorkspace = (w: string) => postResult(local(`/slack/workspaces/${pathParam(w)}/disconnect`));

export type ApprovalConnector = "slack" | "telegram";
export function addApprovalOwner(c: ApprovalConnector, userId: string, name?: string) {
  return postResult(local(`/${c}/approval-owners/add`), name ? { user_id: userId, name } : { user_id: userId });
}
export const removeApprovalOwner = (c: ApprovalConnector, userId: string) => postResult(local(`/${c}/approval-owners/remove`), { user_id: userId });

export const setGmailFilters = (filters: JsonObject) => patchResult(local("/gmail/filters"), filters);
export const disconnectGithubInstallation = (i: string) => postResult(local(`/github/installations/${pathParam(i)}/disconnect`));
export const disconnectHubspotPortal = (p: string) => postResult(local(`/hubspot/portals/${pathParam(p)}/disconnect`));
export const defaultHubspotPortal = (p: string) => postResult(local(`/hubspot/portals/${pathParam(p)}/default`));
export const setHubspotHiddenFields = (hidden: string[]) => patchResult(local("/hubspot/hidden-fields"), { hidden_fields: hidden });

