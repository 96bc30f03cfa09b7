import { useEffect, useState } from "react";
import { isDesktopMode } from "../../shell/pageApi";
import type { Route } from "../../routes/hash";
import { runStartSequence, type StartResult } from "./startSequence";

/** Runs the start sequence once per page load; undefined while the start screen shows. */
export function useStartup(initialRoute: Route): StartResult | undefined {
  const [result, setResult] = useState<StartResult>();
  useEffect(() => {
    let live = true;
    void runStartSequence(initialRoute, isDesktopMode()).then((r) => {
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
