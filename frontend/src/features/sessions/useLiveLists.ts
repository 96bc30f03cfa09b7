import { useEffect, useMemo, useState } from "react";
import type { SessionSummary } from "../../api/sessions";
import { getRecentWorkspaces, type RecentWorkspace } from "../../api/workspaces";
import { keepIfSame } from "../../lib/sameValue";
import { singleFlight } from "../../lib/singleFlight";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { listAllSessions, listMachines, type MachineLists } from "./sessionList";

export const REFRESH_INTERVAL_MS = 5000;

export interface LiveLists {
  sessions: SessionSummary[];
  recentWorkspaces: RecentWorkspace[];
  machines: MachineLists;
  refresh: () => void;
}

export interface LiveListsSeed {
  sessions: SessionSummary[];
  recentWorkspaces: RecentWorkspace[];
  machines: MachineLists;
}

/**
 * Re-reads the sessions, recent workspaces and machines every 5 s and when personas or machines
 * change. It runs after a start that gave up waiting for the agent server too, so a server that
 * answers late is picked up by the next read.
 */
export function useLiveLists(seed: LiveListsSeed, includeCloud: boolean): LiveLists {
  const [sessions, setSessions] = useState(seed.sessions);
  const [recentWorkspaces, setRecent] = useState(seed.recentWorkspaces);
  const [machines, setMachines] = useState(seed.machines);
  const refresh = useMemo(
    () =>
      singleFlight(async () => {
        const lists = await listMachines(includeCloud);
        // A re-read that found nothing new keeps the lists as they were, so nothing draws again.
        setMachines((before) => keepIfSame(before, lists));
        const [all, recent] = await Promise.all([
          listAllSessions(lists).catch(() => undefined),
          getRecentWorkspaces().catch(() => undefined),
        ]);
        if (all) setSessions((before) => keepIfSame(before, all));
        if (recent) setRecent((before) => keepIfSame(before, recent));
      }),
    [includeCloud],
  );

  useEffect(() => {
    const timer = window.setInterval(refresh, REFRESH_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [refresh]);

  useWindowEvent(WINDOW_EVENTS.personasChanged, refresh);
  useWindowEvent(WINDOW_EVENTS.machinesChanged, refresh);

  return { sessions, recentWorkspaces, machines, refresh };
}
