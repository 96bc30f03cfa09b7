import { useCallback, useEffect, useRef, useState } from "react";
import { singleFlight } from "../../lib/singleFlight";
import { getMachineInbox, getSessionInbox, resolveInboxItem, type InboxItem } from "../../api/inbox";
import type { Machine } from "../../api/machines";
import { sendWindowEvent, useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { companionResolution, mergeInboxes, resolutionText, workerCallCompanion, type InboxAnswer } from "./inboxRules";
import { keepIfSame } from "../../lib/sameValue";

export const INBOX_REFRESH_MS = 5000;

/** This computer's inbox and every connected machine's, read at once; a failing machine adds nothing. */
export async function loadAllInboxes(machines: readonly Machine[], state = "pending"): Promise<InboxItem[]> {
  const remote = machines.filter((m) => m.connected).map((m) => getMachineInbox(m, state).catch(() => []));
  const [local, ...others] = await Promise.all([getMachineInbox(null, state), ...remote]);
  return mergeInboxes([local, ...others]);
}

/** Resolves an item on the machine that listed it, and a worker call it overrides with it. */
export async function resolveWithCompanion(item: InboxItem, answer: InboxAnswer, items: readonly InboxItem[]): Promise<void> {
  await resolveInboxItem(item, resolutionText(item, answer));
  if (answer.kind !== "approval") return;
  const companion = workerCallCompanion(item, items, answer.decision);
  if (companion) await resolveInboxItem(companion, companionResolution(answer.decision));
}

export type InboxScope = { kind: "session"; sessionId: string } | { kind: "all"; machines: readonly Machine[] };

export function useInbox(scope: InboxScope) {
  const [items, setItems] = useState<InboxItem[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [failed, setFailed] = useState<Record<string, string>>({});
  const scopeRef = useRef(scope);
  useEffect(() => {
    scopeRef.current = scope;
  });
  const scopeKey = scope.kind === "session" ? `s:${scope.sessionId}` : `all:${scope.machines.map((m) => `${m.id}=${m.connected}`).join(",")}`;
  const generation = useRef(0);

  // One read at a time: the timer skips a tick while one runs; a new scope or an unlock reads
  // again once it ended. An answer for a scope no longer shown is dropped.
  const [read] = useState(() =>
    singleFlight(() => {
      const current = scopeRef.current;
      const mine = generation.current;
      const list = current.kind === "session" ? getSessionInbox(current.sessionId, "pending") : loadAllInboxes(current.machines);
      return list.then(
        (found) => {
          if (mine !== generation.current) return;
          setItems((before) => keepIfSame(before, found));
          setError(null);
          setLoaded(true);
        },
        (reason: unknown) => {
          if (mine !== generation.current) return;
          setError(reason instanceof Error ? reason.message : String(reason));
          setLoaded(true);
        },
      );
    }),
  );
  const reload = read.again;

  useEffect(() => {
    const counter = generation;
    counter.current++;
    setLoaded(false);
    read.again();
    const timer = window.setInterval(read, INBOX_REFRESH_MS);
    return () => {
      counter.current++;
      window.clearInterval(timer);
    };
  }, [scopeKey, read]);
  useWindowEvent(WINDOW_EVENTS.inboxUnlock, reload);

  const resolve = useCallback(
    async (item: InboxItem, answer: InboxAnswer) => {
      const key = `${item.machine ?? ""}/${item.id}`;
      try {
        await resolveWithCompanion(item, answer, items);
        setFailed((all) => Object.fromEntries(Object.entries(all).filter(([k]) => k !== key)));
        setItems((list) => list.filter((other) => other !== item));
      } catch (reason) {
        setFailed((all) => ({ ...all, [key]: reason instanceof Error ? reason.message : String(reason) }));
      }
      sendWindowEvent(WINDOW_EVENTS.inboxUnlock);
    },
    [items],
  );

  const failure = (item: InboxItem) => failed[`${item.machine ?? ""}/${item.id}`];
  return { items, error, loaded, resolve, failure, reload };
}
