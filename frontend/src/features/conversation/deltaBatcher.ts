import type { ServerEvent } from "../../ws/frames";

const DELTAS = new Set(["assistant_delta", "reasoning_delta"]);
// Hidden windows get no animation frames; the deltas still show this soon.
const LATEST_MS = 100;

export interface DeltaBatcher {
  push: (event: ServerEvent) => void;
  /** Drops what is held back: the view has moved on. */
  cancel: () => void;
}

/**
 * Streamed deltas joined per frame: a reply arriving in thousands of pieces draws once a frame,
 * not once a piece. Any other event first hands on the deltas before it, so the order holds.
 */
export function createDeltaBatcher(deliver: (event: ServerEvent) => void, win: Window = window): DeltaBatcher {
  let held: ServerEvent[] = [];
  let frame: number | undefined;
  let timer: number | undefined;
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
  const hold = (event: ServerEvent) => {
    const last = held.at(-1);
    if (last?.type === event.type) {
      held[held.length - 1] = { type: event.type, data: { ...event.data, text: `${textOf(last)}${textOf(event)}` } };
    } else {
      held.push(event);
    }
    if (frame === undefined) {
      frame = win.requestAnimationFrame(flush);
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
