import { wsBase } from "../shell/globals";
import { base64 } from "../lib/base64";
import { readStorage, STORAGE_KEYS } from "../shell/storage";

// Characters an HTTP token may hold; anything else travels Base64url-encoded.
const TOKEN_CHARS = /^[A-Za-z0-9!#$%&'*+\-.^_`|~]+$/;
const BASE64_PREFIX = "th.b64.";
export const PROTOCOL_NAME = "taskhand";

function base64Url(bytes: Uint8Array): string {
  return base64(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function tokenBytes(token: string): Uint8Array {
  // Characters up to 255 are taken as bytes; beyond that, their UTF-8 form.
  if ([...token].every((ch) => ch.charCodeAt(0) <= 255)) return Uint8Array.from(token, (ch) => ch.charCodeAt(0));
  return new TextEncoder().encode(token);
}

/** The token as a subprotocol: as it is when it is an HTTP token, else Base64url after a prefix. */
export function tokenProtocol(token: string): string {
  if (TOKEN_CHARS.test(token)) return token;
  return BASE64_PREFIX + base64Url(tokenBytes(token));
}

export function socketProtocols(token: string): string[] {
  return token ? [PROTOCOL_NAME, tokenProtocol(token)] : [];
}

export function withOrganisation(url: string, org: string | null | undefined): string {
  if (!org) return url;
  return `${url}${url.includes("?") ? "&" : "?"}org=${encodeURIComponent(org)}`;
}

function machinePrefix(machine: string | null | undefined): string {
  if (!machine) return "";
  if (machine.startsWith("cloud:")) return `/ws/cloud/machines/${machine.slice("cloud:".length)}/p`;
  return `/ws/machines/${machine}/p`;
}

export interface SessionAddress {
  base: string;
  sessionId: string;
  workspace: string | null | undefined;
  agent: string;
  machine?: string | null;
  org?: string | null;
}

export function sessionSocketUrl(address: SessionAddress): string {
  const url =
    `${address.base}${machinePrefix(address.machine)}/ws/session/${encodeURIComponent(address.sessionId)}` +
    `?workspace=${encodeURIComponent(address.workspace ?? "")}&agent=${encodeURIComponent(address.agent)}`;
  return withOrganisation(url, address.org);
}

export function eventsSocketUrl(base: string, org?: string | null): string {
  return withOrganisation(`${base}/ws/events`, org);
}

/** The selected organisation as the sockets see it (cloud mode). */
export function currentOrganisation(): string | null {
  return readStorage(STORAGE_KEYS.cloudOrg) || null;
}

export function currentWsBase(): string {
  return wsBase();
}
