// Managed connection of a connector on another machine: the cloud service signs the user in
// through a pop-up, hands the grant back by window message, and the page seals it for the machine.
import { getConnectors, sendManagedGrantSealed, type Connector } from "../../api/connectors";
import type { JsonObject } from "../../api/json";
import { isObject, readJsonReply, text } from "../../api/json";
import type { Machine } from "../../api/machines";
import { knownCloudBase } from "../../api/service";
import { BAD_SEALING_KEY, machineKey, sealForMachine } from "../../crypto/sealForMachine";
import { apiToken } from "../../shell/globals";
import { singleFlight } from "../../lib/singleFlight";

export const POPUP_NAME = "taskhand-connect";
export const POPUP_FEATURES = "width=640,height=760";
export const GRANT_MESSAGE_TYPE = "taskhand-managed-grant";
export const WAIT_POLL_MS = 4_000;
export const WAIT_MAX_READS = 45;

export const TEXTS = {
  noSealingKey: "This machine has no sealing key pinned yet — reconnect it once on current Brimly Tessaro code, then reopen this card.",
  signInFirst: "Sign in to Brimly Tessaro Cloud first",
  signInFirstWallet: "Sign in to Brimly Tessaro Cloud first (Settings ▸ Account).",
  couldNotStart: "could not start the connection",
  popupBlocked: "Your browser blocked the sign-in window — allow popups for this site and try again.",
  storeFailed: "the machine could not store the connection",
  noProvider: "this connector has no managed sign-in",
  cloudUnknown: "the cloud service is unknown",
  notSignedIn: "not signed in",
} as const;

const PROVIDERS: Record<string, string> = {
  gmail: "google",
  google_calendar: "google",
  google_drive: "google",
  outlook: "microsoft",
  slack: "slack",
  notion: "notion",
  attio: "attio",
  hubspot: "hubspot",
  github: "github",
};

export function managedProvider(connector: string): string | undefined {
  return Object.hasOwn(PROVIDERS, connector) ? PROVIDERS[connector] : undefined;
}

export const bareMachineId = (id: string) => (id.startsWith("cloud:") ? id.slice("cloud:".length) : id);

export interface ManagedStartRequest {
  connector: string;
  machine: Machine;
  access?: string;
  flow?: string;
}

/** Asks the cloud service for the address at which the user grants access. */
export async function startManagedSignIn(request: ManagedStartRequest, fetcher: typeof fetch = fetch): Promise<string> {
  const provider = managedProvider(request.connector);
  if (!provider) throw new Error(TEXTS.noProvider);
  const cloudBase = knownCloudBase();
  if (!cloudBase) throw new Error(TEXTS.cloudUnknown);
  const token = apiToken();
  if (!token) throw new Error(TEXTS.notSignedIn);
  const payload: JsonObject = {
    connector: request.connector,
    mode: "browser",
    redirect: window.location.origin,
    machine_id: bareMachineId(request.machine.id),
    seal_pubkey: request.machine.seal_pubkey ?? "",
  };
  if (request.access) payload.access = request.access;
  if (request.flow) payload.flow = request.flow;
  const response = await fetcher(`${cloudBase}/v1/oauth/${provider}/start`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(payload),
  });
  const { ok, body: reply } = await readJsonReply(response);
  if (!ok) throw new Error(text(reply.detail) ?? `HTTP ${response.status}`);
  const url = text(reply.authorize_url);
  if (!url) throw new Error(TEXTS.couldNotStart);
  return url;
}

/** The grant a window message carries, or null for any message the wait must ignore. */
export function grantFromMessage(event: { origin: string; data: unknown }, cloudOrigin: string, connector: string): JsonObject | null {
  if (event.origin !== cloudOrigin) return null;
  const data = event.data;
  if (!isObject(data) || data.type !== GRANT_MESSAGE_TYPE || data.connector !== connector) return null;
  return data;
}

/** What goes to the machine: the form fields apart, the credential and the broker's user id beside them. */
export function sealedGrantPayload(grant: JsonObject): JsonObject {
  const { type: _type, machine_credential, broker_user_id, machine_id: _machine, ...form } = grant;
  void _type;
  void _machine;
  return { form, machine_credential, broker_user_id };
}

export type WaitOutcome = { kind: "connected" } | { kind: "failed"; error: string } | { kind: "gave-up" } | { kind: "stopped" };

export interface WaitDeps {
  cloudOrigin: string;
  connector: string;
  machine: Machine;
  readConnectors: () => Promise<Connector[]>;
  onConnectors: (list: Connector[]) => void;
  sendGrant: (sealedB64: string) => Promise<JsonObject>;
  target?: Pick<Window, "addEventListener" | "removeEventListener">;
}

export interface ManagedWait {
  done: Promise<WaitOutcome>;
  stop: () => void;
}

/** Waits for the grant message while re-reading the machine's connectors every 4 s, at most 45 times. */
export function waitForGrant(deps: WaitDeps): ManagedWait {
  const target = deps.target ?? window;
  let finish: (outcome: WaitOutcome) => void = () => undefined;
  const done = new Promise<WaitOutcome>((resolve) => (finish = resolve));
  let reads = 0;
  let ended = false;
  // Once a grant is on its way to the machine, its answer ends the wait: a repeated message
  // must not send it again, and the last re-read must not give up under it.
  let sending = false;

  const end = (outcome: WaitOutcome) => {
    if (ended) return;
    ended = true;
    clearInterval(timer);
    target.removeEventListener("message", onMessage);
    finish(outcome);
  };

  const onMessage = (event: Event) => {
    const message = event as MessageEvent;
    const grant = grantFromMessage({ origin: message.origin, data: message.data }, deps.cloudOrigin, deps.connector);
    if (!grant || ended || sending) return;
    if (typeof grant.error === "string" && grant.error) return end({ kind: "failed", error: grant.error });
    let sealed: string;
    try {
      sealed = sealForMachine(deps.machine.seal_pubkey, sealedGrantPayload(grant));
    } catch (failure) {
      return end({ kind: "failed", error: failure instanceof Error ? failure.message : TEXTS.storeFailed });
    }
    sending = true;
    void deps.sendGrant(sealed).then((result) =>
      end(result.ok === false ? { kind: "failed", error: TEXTS.storeFailed } : { kind: "connected" }),
    );
  };

  // A tick while the last read still runs is skipped, so a slow server never piles up reads.
  const readOnce = singleFlight(() => {
    reads += 1;
    const last = reads >= WAIT_MAX_READS;
    return deps
      .readConnectors()
      .then((list) => {
        if (ended) return;
        deps.onConnectors(list);
        if (list.some((c) => c.name === deps.connector && c.connected)) end({ kind: "connected" });
      })
      .finally(() => {
        if (last && !sending) end({ kind: "gave-up" });
      });
  });
  const timer = setInterval(() => {
    if (!ended) readOnce();
  }, WAIT_POLL_MS);

  target.addEventListener("message", onMessage);
  return { done, stop: () => end({ kind: "stopped" }) };
}

export interface ManagedFlowEnv {
  wallet: boolean;
  cloudMode: boolean;
}

/** Opens the pop-up, starts the sign-in and hands back the wait; errors carry the card's text. */
export async function beginManagedOnMachine(
  request: ManagedStartRequest,
  onConnectors: (list: Connector[]) => void,
  openPopup: () => Window | null = () => window.open("", POPUP_NAME, POPUP_FEATURES),
): Promise<ManagedWait> {
  if (!request.machine.seal_pubkey) throw new Error(TEXTS.noSealingKey);
  if (!machineKey(request.machine.seal_pubkey)) throw new Error(BAD_SEALING_KEY);
  const popup = openPopup();
  if (!popup) throw new Error(TEXTS.popupBlocked);
  let url: string;
  try {
    url = await startManagedSignIn(request);
  } catch (failure) {
    popup.close();
    const message = failure instanceof Error ? failure.message : "";
    throw new Error(message === TEXTS.notSignedIn ? TEXTS.signInFirst : message || TEXTS.couldNotStart);
  }
  popup.location.href = url;
  const cloudOrigin = new URL(knownCloudBase() ?? url).origin;
  return waitForGrant({
    cloudOrigin,
    connector: request.connector,
    machine: request.machine,
    readConnectors: () => getConnectors(request.machine.id),
    onConnectors,
    sendGrant: (sealed) => sendManagedGrantSealed(request.machine.id, request.connector, sealed),
  });
}
