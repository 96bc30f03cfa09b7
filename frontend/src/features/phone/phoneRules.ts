import { TAILNET_SUFFIX } from "../../config";

export type Network = "wifi" | "tailscale";
export const PHONE_POLL_MS = 2_500;

function hostOf(address: string): string {
  try {
    return new URL(address).hostname.toLowerCase();
  } catch {
    return address.toLowerCase();
  }
}

/** Tailscale's own host names and its 100.64.0.0/10 addresses; everything else is the local network. */
export function addressKind(address: string, suffix = TAILNET_SUFFIX): Network {
  const host = hostOf(address).replace(/\.$/, "");
  if (host.endsWith(suffix.toLowerCase())) return "tailscale";
  const ipv4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(host);
  if (ipv4 && Number(ipv4[1]) === 100 && Number(ipv4[2]) >= 64 && Number(ipv4[2]) <= 127) return "tailscale";
  return "wifi";
}

export function initialNetwork(addresses: string[]): Network | null {
  if (addresses.some((a) => addressKind(a) === "wifi")) return "wifi";
  return addresses.length > 0 ? "tailscale" : null;
}

export const addressesOn = (addresses: string[], network: Network | null) => addresses.filter((a) => addressKind(a) === network);

/** Whole seconds left until `expires` (seconds since the epoch); 0 once it has passed. */
export function secondsLeft(expires: number, nowMs: number): number {
  return Math.max(0, Math.ceil(expires - nowMs / 1000));
}

export function countdownText(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}
