import { useCallback, useEffect, useRef, useState } from "react";
import { getCloudStatus } from "../../api/cloudAccount";
import type { JsonObject } from "../../api/json";
import { pollCloudStatus } from "./cloudStatusPolling";

export type CloudStatus = JsonObject & { signed_in: boolean };

/** The cloud account's status, kept fresh while the view is open; one read at a time. */
export function useCloudStatus() {
  const [status, setStatus] = useState<CloudStatus | null>(null);
  const [error, setError] = useState<string | null>(null);
  const reading = useRef(false);
  const live = useRef(true);
  const read = useCallback(() => {
    if (reading.current) return;
    reading.current = true;
    void getCloudStatus()
      .then(
        (next) => {
          if (!live.current) return;
          setStatus(next);
          setError(null);
        },
        (failure: unknown) => live.current && setError(failure instanceof Error ? failure.message : String(failure)),
      )
      .finally(() => {
        reading.current = false;
      });
  }, []);
  useEffect(() => {
    live.current = true;
    const stop = pollCloudStatus(read);
    return () => {
      live.current = false;
      stop();
    };
  }, [read]);
  return { status, error, read, setStatus };
}
