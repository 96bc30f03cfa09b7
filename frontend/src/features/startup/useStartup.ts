import { useEffect, useState } from "react";
import { isDesktopMode } from "../../shell/pageApi";
import type { Route } from "../../routes/hash";
import { runStartSequence, type StartResult } from "./startSequence";

/**
 * Runs the start sequence once per page load, or takes the one the page's entry began with the
 * draw; undefined while the start screen shows.
 */
export function useStartup(initialRoute: Route, begun?: Promise<StartResult>): StartResult | undefined {
  const [result, setResult] = useState<StartResult>();
  useEffect(() => {
    let live = true;
    void (begun ?? runStartSequence(initialRoute, isDesktopMode())).then((r) => {
      if (live) setResult(r);
    });
    return () => {
      live = false;
    };
    // The route is the one the page was opened with; later changes are navigation.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return result;
}
