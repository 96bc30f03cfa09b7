import { pageApi, type PageEvent } from "./pageApi";

/** Subscribes to a framework event; outside desktop mode this does nothing. Returns the unsubscribe. */
export async function listenShellEvent(name: string, handler: (payload: unknown) => void): Promise<() => void> {
  const listen = pageApi()?.event?.listen;
  if (typeof listen !== "function") return () => undefined;
  try {
    return await listen(name, (event: PageEvent) => handler(event.payload));
  } catch {
    return () => undefined;
  }
}
