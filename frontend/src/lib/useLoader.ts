import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { JsonObject } from "../api/json";
import { saveFailure } from "../api/request";
import type { WindowEventName } from "../shell/events";

export interface Loaded<T> {
  data: T | null;
  error: string | null;
  reload: () => void;
  /** Loads again unless a load is still running: for a timer, so a slow server never piles up reads. */
  refresh: () => void;
}

/**
 * Loads `load` now, again when `key` changes or `event` arrives. A load that is no longer wanted (a
 * newer one started, or the view closed) has its signal aborted and its late answer dropped.
 */
export function useLoader<T>(load: (signal: AbortSignal) => Promise<T>, key: string, event?: WindowEventName): Loaded<T> {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);
  const running = useRef<AbortController | null>(null);
  const latest = useRef(load);
  useEffect(() => {
    latest.current = load;
  });

  const reload = useCallback(() => {
    const mine = ++generation.current;
    running.current?.abort();
    const controller = new AbortController();
    running.current = controller;
    latest
      .current(controller.signal)
      .then((value) => {
        if (mine !== generation.current) return;
        setData(value);
        setError(null);
      })
      .catch((failure: unknown) => {
        if (mine !== generation.current) return;
        setError(failure instanceof Error ? failure.message : String(failure));
      })
      .finally(() => {
        if (running.current === controller) running.current = null;
      });
  }, []);
  const refresh = useCallback(() => {
    if (!running.current) reload();
  }, [reload]);

  useEffect(() => {
    const counter = generation;
    reload();
    // Answers that arrive after the view closed or its key changed are dropped.
    return () => {
      counter.current++;
      running.current?.abort();
    };
  }, [reload, key]);

  useEffect(() => {
    if (!event) return;
    window.addEventListener(event, reload);
    return () => window.removeEventListener(event, reload);
  }, [event, reload]);
  return { data, error, reload, refresh };
}

/** Runs one action at a time and keeps its failure text for the view. */
export function useAction(fallback: string) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const run = useCallback(
    async (action: () => Promise<unknown>): Promise<boolean> => {
      setBusy(true);
      setError(null);
      try {
        await action();
        return true;
      } catch (failure: unknown) {
        if (live.current) setError(failure instanceof Error && failure.message ? failure.message : fallback);
        return false;
      } finally {
        if (live.current) setBusy(false);
      }
    },
    [fallback],
  );
  return { busy, error, run, setError };
}

export type Save = (send: () => Promise<JsonObject>) => Promise<boolean>;

/** Sends a change; `ok` false or a failure status counts as a failure and shows its error. */
export function useSave(onSaved?: () => void) {
  const { t } = useTranslation();
  const action = useAction(t("forms.failed"));
  const save: Save = async (send) => {
    const done = await action.run(async () => {
      const failure = saveFailure(await send(), t("forms.failed"));
      if (failure) throw new Error(failure);
    });
    if (done) onSaved?.();
    return done;
  };
  return { save, busy: action.busy, error: action.error, setError: action.setError };
}
