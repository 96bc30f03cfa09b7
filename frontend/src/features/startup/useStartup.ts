import { useEffect, useState } from "react";
import type { StartResult } from "./startSequence";

/** The result of the start sequence the page's entry began with the draw; undefined while the start screen shows. */
export function useStartup(starting: Promise<StartResult>): StartResult | undefined {
  const [result, setResult] = useState<StartResult>();
  useEffect(() => {
    let live = true;
    void starting.then((r) => {
      if (live) setResult(r);
    });
    return () => {
      live = false;
    };
  }, [starting]);
  return result;
}
