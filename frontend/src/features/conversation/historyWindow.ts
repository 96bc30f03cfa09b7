import type { Entry } from "./entries";

// A long history is drawn from its end: the last rows up to about this much text, or this
// many rows, then more as the user scrolls back.
export const WINDOW_CHARS = 24_000;
export const WINDOW_ROWS = 60;
const CARD_WEIGHT = 200;

function weight(entry: Entry): number {
  switch (entry.kind) {
    case "user":
    case "connector":
      return entry.text.length;
    case "assistant":
      return entry.text.length + entry.reasoning.length;
    case "tool":
      return CARD_WEIGHT + Math.min(entry.args.length, 1200) + Math.min(entry.preview.length, 1200);
    default:
      return CARD_WEIGHT;
  }
}

/** Where the rows before `end` start when at least one and at most a window of them is drawn. */
export function windowStart(entries: readonly Entry[], end = entries.length): number {
  let at = end;
  let chars = 0;
  while (at > 0 && end - at < WINDOW_ROWS) {
    const next = weight(entries[at - 1]!);
    if (at < end && chars + next > WINDOW_CHARS) break;
    chars += next;
    at--;
  }
  return at;
}
