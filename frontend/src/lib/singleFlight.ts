/** A read that never runs beside itself, so a slow server never piles up requests. */
export interface SingleFlight {
  /** Starts the read unless one is running; a timer's tick. */
  (): void;
  /** Starts the read, or once more as soon as the running one ends: for a change it may have missed. */
  again: () => void;
}

export function singleFlight(read: () => Promise<unknown>): SingleFlight {
  let running = false;
  let rerun = false;
  const start = (): void => {
    running = true;
    rerun = false;
    void read()
      .catch(() => undefined)
      .finally(() => {
        running = false;
        if (rerun) start();
      });
  };
  const tick = (() => {
    if (!running) start();
  }) as SingleFlight;
  tick.again = () => {
    if (running) rerun = true;
    else start();
  };
  return tick;
}
