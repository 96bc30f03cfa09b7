import { keepIfSame } from "./sameValue";
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";

export interface SingleFlightRead<T> {
  value: T | null;
  error: string | null;
  read: () => void;
  setValue: Dispatch<SetStateAction<T | null>>;
}

/**
 * A value read from the agent server, where a read asked for while one runs is skipped.
 * `schedule` starts the view's own timers and listeners and returns their cleanup.
 */
export function useSingleFlightRead<T>(fetcher: () => Promise<T>, schedule: (read: () => void) => () => void): SingleFlightRead<T> {
  const [value, setValue] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const reading = useRef(false);
  const live = useRef(true);
  const latest = useRef({ fetcher, schedule });
  useEffect(() => {
    latest.current = { fetcher, schedule };
  });
  const read = useCallback(() => {
    if (reading.current) return;
    reading.current = true;
    latest.current
      .fetcher()
      .then(
        (next) => {
          if (!live.current) return;
          setValue((before) => keepIfSame(before, next));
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
    const stop = latest.current.schedule(read);
    return () => {
      live.current = false;
      stop();
    };
  }, [read]);
  return { value, error, read, setValue };
}
