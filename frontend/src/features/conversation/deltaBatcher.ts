import type { ServerEvent } from "../../ws/frames";

const DELTAS = new Set(["assistant_delta", "reasoning_delta"]);
// Hidden windows get no animation frames; the deltas still show this soon.
const LATEST_MS = 100;
// A growing reply draws at most this often: every second frame at 60 Hz reads as smoothly and
// costs half the drawing of a reply that arrives in thousands of pieces.
export const DRAW_GAP_MS = 30;

export interface DeltaBatcher {
  push: (event: ServerEvent) => void;
  /** Drops what is held back: the view has moved on. */
  cancel: () => void;
}

/**
 * Streamed deltas joined per frame: a reply arriving in thousands of pieces draws at most once
 * every `DRAW_GAP_MS`, not once a piece. Any other event first hands on the deltas before it,
 * so the order holds.
 */
export function createDeltaBatcher(deliver: (event: ServerEvent) => void, win: Window = window): DeltaBatcher {
  let held: ServerEvent[] = [];
  let frame: number | undefined;
  let timer: number | undefined;
  let drawnAt = -Infinity;
  const unschedule = () => {
    if (frame !== undefined) win.cancelAnimationFrame(frame);
    win.clearTimeout(timer);
    frame = timer = undefined;
  };
  const flush = () => {
    unschedule();
    const events = held;
    held = [];
    events.forEach(deliver);
  };
  const onFrame = (at: number) => {
    if (at - drawnAt < DRAW_GAP_MS) {
      frame = win.requestAnimationFrame(onFrame);
      return;
    }
    drawnAt = at;
    flush();
  };
  const hold = (event: ServerEvent) => {
    const last = held.at(-1);
    if (last?.type === event.type) {
      held[held.length - 1] = { type: event.type, data: { ...event.data, text: `${textOf(last)}${textOf(event)}` } };
    } else {
      held.push(event);
    }
    if (frame === undefined) {
      frame = win.requestAnimationFrame(onFrame);
      timer = win.setTimeout(flush, LATEST_MS);
    }
  };
  return {
    push(event) {
      if (DELTAS.has(event.type)) return hold(event);
      flush();
      deliver(event);
    },
    cancel: () => {
      unschedule();
      held = [];
    },
  };
}

const textOf = (event: ServerEvent) => (typeof event.data.text === "string" ? event.data.text : "");
