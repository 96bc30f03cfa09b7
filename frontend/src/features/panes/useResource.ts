import { useCallback, useEffect, useRef, useState } from "react";

export interface Resource<T> {
  data: T | undefined;
  error: string | null;
  reload: () => void;
}

interface Loaded<T> {
  key: string;
  data?: T;
  error: string | null;
}

/** Loads `load()` whenever `key` changes or `reload` is called; a late answer for an older key is dropped. */
export function useResource<T>(key: string | null, load: () => Promise<T>): Resource<T> {
  const [loaded, setLoaded] = useState<Loaded<T>>();
  const latest = useRef(load);
  useEffect(() => {
    latest.current = load;
  });
  const generation = useRef(0);

  const reload = useCallback(() => {
    if (key === null) return;
    const mine = ++generation.current;
    latest.current().then(
      (data) => {
        if (mine === generation.current) setLoaded({ key, data, error: null });
      },
      (reason: unknown) => {
        if (mine !== generation.current) return;
        const error = reason instanceof Error ? reason.message : String(reason);
        setLoaded((before) => ({ key, data: before?.key === key ? before.data : undefined, error }));
      },
    );
  }, [key]);

  useEffect(reload, [reload]);

  const current = loaded && loaded.key === key ? loaded : undefined;
  return { data: current?.data, error: current?.error ?? null, reload };
}
