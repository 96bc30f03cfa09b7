import { useEffect, useState } from "react";
import type { Route } from "../../routes/hash";
import { isDesktopMode } from "../../shell/pageApi";
import { runStartSequence, type StartResult } from "./startSequence";

const runAgain = (route: Route) => runStartSequence(route, isDesktopMode());

/**
 * The start the page works with. After a start that gave up waiting for the agent server, the
 * start's reads (its model, capabilities, settings and personas) run again once the server
 * answers, so the page has them without a reload.
 */
export function useLateStart(
  start: StartResult,
  answering: boolean,
  route: Route,
  run: (route: Route) => Promise<StartResult> = runAgain,
): StartResult {
  const [late, setLate] = useState<StartResult>();
  const needed = answering && !start.healthy && !late;
  useEffect(() => {
    if (!needed) return;
    let live = true;
    void run(route).then((result) => {
      if (live && result.healthy) setLate(result);
    });
    return () => {
      live = false;
    };
  }, [needed, route, run]);
  return late ?? start;
}
