// Waits before reconnecting a session socket, by the number of closes since the last open.
export const RECONNECT_DELAYS_MS = [1000, 2000, 4000, 8000] as const;
export const RECONNECT_CEILING_MS = 15000;
export const EVENTS_REOPEN_MS = 5000;

export function reconnectDelay(closesSinceOpen: number): number {
  return RECONNECT_DELAYS_MS[Math.max(0, closesSinceOpen - 1)] ?? RECONNECT_CEILING_MS;
}
