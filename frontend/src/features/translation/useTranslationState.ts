import { useCallback, useEffect, useRef, useState } from "react";
import { getTranslationState, type TranslationState } from "../../api/translation";

export const TRANSLATION_POLL_MS = 1_500;

/** The translation state, read at once and every 1.5 s while the view is open; reads never overlap. */
export function useTranslationState() {
  const [state, setState] = useState<TranslationState | null>(null);
  const [error, setError] = useState<string | null>(null);
  const reading = useRef(false);
  const live = useRef(true);
  const read = useCallback(() => {
    if (reading.current) return;
    reading.current = true;
    getTranslationState()
      .then(
        (next) => {
          if (!live.current) return;
          setState(next);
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
    read();
    const timer = setInterval(read, TRANSLATION_POLL_MS);
    return () => {
      live.current = false;
      clearInterval(timer);
    };
  }, [read]);
  return { state, error, read };
}
