import { apiBase, base, pathParam, sessionBase, sessionMachine } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";

export type InboxKind = "approval" | "plan" | "tool" | "question" | "directory" | "connector" | (string & {});

export interface InboxItem {
  id: string;
  session_id?: string;
  kind: InboxKind;
  title?: string;
  body?: string;
  state: "pending" | "resolved";
  resolution?: string;
  inbox?: string;
  created_at: string;
  resolved_at?: string;
  tool_call_id?: string;
  /**
   * The request's fields. For an approval that overrides a reviewer, `worker_call` names the
   * worker's call (`tool`, `tool_call_id` or `item_id`) and the reviewer's `decision` on it,
   * "allow" or "deny"; without one the reviewer counts as having denied it, which is what
   * brings such an approval to the user.
   */
  data: JsonObject;
  /** The machine that listed the item (none for this computer); it is resolved there. */
  machine: string | null;
  machine_name?: string;
}

const LOAD_FAILED = "Could not load reminders";
const REQUEST_FAILED = "Request failed";

export function readInboxItem(value: unknown, machine: string | null, machineName?: string): InboxItem[] {
  if (!isObject(value) || (typeof value.id !== "string" && typeof value.id !== "number")) return [];
  const created = value.created_at;
  const item: InboxItem = {
    id: String(value.id),
    session_id: text(value.session_id),
    kind: text(value.kind) ?? "",
    title: text(value.title),
    body: text(value.body),
    state: value.state === "resolved" ? "resolved" : "pending",
    resolution: text(value.resolution),
    inbox: text(value.inbox),
    created_at: typeof created === "string" ? created : typeof created === "number" ? String(created) : "",
    resolved_at: text(value.resolved_at),
    tool_call_id: text(value.tool_call_id),
    data: isObject(value.data) ? value.data : {},
    machine,
  };
  if (machineName !== undefined) item.machine_name = machineName;
  return [item];
}

async function readItems(url: string, machine: string | null, machineName?: string): Promise<InboxItem[]> {
  const { ok, body } = await getJson(url);
  if (!ok) throw new Error(LOAD_FAILED);
  return listOf(body, "items").flatMap((item) => readInboxItem(item, machine, machineName));
}

const stateQuery = (state?: string) => (state ? `state=${encodeURIComponent(state)}` : "");

/** The items of one session, from the machine that holds it. */
export function getSessionInbox(sessionId: string, state?: string): Promise<InboxItem[]> {
  const query = [`session_id=${encodeURIComponent(sessionId)}`, stateQuery(state)].filter(Boolean).join("&");
  return readItems(`${sessionBase(sessionId)}/v1/inbox?${query}`, sessionMachine(sessionId) ?? null);
}

/** One machine's inbox; null is this computer. */
export function getMachineInbox(machine: { id: string; name: string } | null, state?: string): Promise<InboxItem[]> {
  const query = stateQuery(state);
  const url = `${apiBase(machine?.id)}/v1/inbox${query ? `?${query}` : ""}`;
  return readItems(url, machine?.id ?? null, machine?.name);
}

export async function resolveInboxItem(item: Pick<InboxItem, "id" | "machine">, resolution: string): Promise<JsonObject> {
  const { ok, body } = await getJson(
    `${apiBase(item.machine)}/v1/inbox/${pathParam(item.id)}/resolve`,
    jsonBody({ resolution }, { method: "POST" }),
  );
  if (!ok || body.ok === false) throw new Error(REQUEST_FAILED);
  return body;
}

// Routing: which channel an inbox's items go to, and the channels sessions follow.

export async function getRoutingBindings(machine?: string | null): Promise<JsonObject[]> {
  const { body } = await getJson(`${apiBase(machine)}/v1/inbox/routing`);
  return listOf(body, "bindings").filter(isObject);
}

export async function setRoutingBinding(binding: { name: string; channel: string; target: string }, machine?: string | null): Promise<JsonObject> {
  const { body } = await getJson(`${apiBase(machine)}/v1/inbox/routing/binding`, jsonBody(binding, { method: "POST" }));
  return body;
}

export async function getUnrouted(): Promise<JsonObject[]> {
  const { ok, body } = await getJson(`${base()}/v1/unrouted`);
  if (!ok) throw new Error(REQUEST_FAILED);
  return listOf(body, "items").filter(isObject);
}

export async function getRecentChannels(machine?: string | null): Promise<JsonObject[]> {
  const { body } = await getJson(`${apiBase(machine)}/v1/channels/recent`);
  return listOf(body, "channels").filter(isObject);
}

export async function getSubscriptions(machine?: string | null): Promise<JsonObject[]> {
  const { body } = await getJson(`${apiBase(machine)}/v1/subscriptions`);
  return listOf(body, "subscriptions").filter(isObject);
}

export async function subscribe(sessionId: string, channel: string, move: boolean): Promise<JsonObject> {
  const payload = { session_id: sessionId, channel, move };
  const { body } = await getJson(`${sessionBase(sessionId)}/v1/subscriptions`, jsonBody(payload, { method: "POST" }));
  return body;
}

export async function unsubscribe(sessionId: string, channel: string): Promise<JsonObject> {
  const payload = { session_id: sessionId, channel };
  const { body } = await getJson(`${sessionBase(sessionId)}/v1/subscriptions/remove`, jsonBody(payload, { method: "POST" }));
  return body;
}

export async function getDmRoute(): Promise<string | null> {
  const { body } = await getJson(`${base()}/v1/messaging/dm-route`);
  return text(body.dm_session) ?? null;
}

export async function setDmRoute(sessionId: string): Promise<JsonObject> {
  const { body } = await getJson(`${base()}/v1/messaging/dm-route`, jsonBody({ session_id: sessionId }, { method: "POST" }));
  return body;
}
