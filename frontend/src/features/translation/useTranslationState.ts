import { getTranslationState, type TranslationState } from "../../api/translation";
import { useSingleFlightRead } from "../../lib/useSingleFlightRead";

export const TRANSLATION_POLL_MS = 1_500;

function everyInterval(read: () => void): () => void {
  read();
  const timer = setInterval(read, TRANSLATION_POLL_MS);
  return () => clearInterval(timer);
}

/** The translation state, read at once and every 1.5 s while the view is open; reads never overlap. */
export function useTranslationState() {
  const { value, error, read } = useSingleFlightRead<TranslationState>(getTranslationState, everyInterval);
  return { state: value, error, read };
}
