import { useEffect, useState } from "react";
import { getHealth } from "../../api/service";
import { singleFlight } from "../../lib/singleFlight";

// After a start whose health tries all failed, the page keeps asking until the server answers.
export const LATE_SERVER_POLL_MS = 5000;
const LATE_SERVER_TRY_LIMIT_MS = 3000;
const askHealth = () => getHealth(LATE_SERVER_TRY_LIMIT_MS);

/** Whether the agent server answers: true after a healthy start, else once a later try succeeds. */
export function useLateServer(healthyAtStart: boolean, ask: () => Promise<unknown> = askHealth): boolean {
  const [answering, setAnswering] = useState(healthyAtStart);
  useEffect(() => {
    if (answering) return;
    let live = true;
    const tryOnce = singleFlight(() => ask().then(() => live && setAnswering(true)));
    tryOnce();
    const timer = window.setInterval(tryOnce, LATE_SERVER_POLL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [answering, ask]);
  return answering;
}
