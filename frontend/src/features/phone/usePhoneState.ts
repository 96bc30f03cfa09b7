import { useCallback, useEffect, useRef, useState } from "react";
import { getPhoneState, type PhoneState } from "../../api/phone";
import { PHONE_POLL_MS } from "./phoneRules";

/** The phone state, read at once and again 2.5 s after each read ends, while the view is open. */
export function usePhoneState() {
  const [state, setState] = useState<PhoneState | null>(null);
  const [error, setError] = useState<string | null>(null);
  const readNow = useRef<() => void>(() => undefined);

  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let reading = false;
    let again = false;
    const read = () => {
      clearTimeout(timer);
      // A read asked for while one runs follows right after it instead of running beside it.
      if (reading) {
        again = true;
        return;
      }
      reading = true;
      getPhoneState()
        .then(
          (next) => {
            if (!live) return;
            setState(next);
            setError(null);
          },
          (failure: unknown) => live && setError(failure instanceof Error && failure.message ? failure.message : "Connection unavailable"),
        )
        .finally(() => {
          reading = false;
          if (!live) return;
          if (again) {
            again = false;
            read();
          } else timer = setTimeout(read, PHONE_POLL_MS);
        });
    };
    readNow.current = read;
    read();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);
  const read = useCallback(() => readNow.current(), []);
  return { state, error, read };
}
