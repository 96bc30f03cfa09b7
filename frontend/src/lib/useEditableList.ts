import { useCallback } from "react";
import { useAction, useLoader } from "./useLoader";

/** One change at a time with its failure kept for the view; `after` runs whether it worked or not. */
export function useChange(after: () => void, fallback: string) {
  const action = useAction(fallback);
  const { run } = action;
  const change = useCallback(
    async (send: () => Promise<unknown>): Promise<boolean> => {
      const done = await run(send);
      after();
      return done;
    },
    [run, after],
  );
  return { busy: action.busy, error: action.error, setError: action.setError, change };
}

/** A list the view reads and changes; it is read again after every change. */
export function useEditableList<T>(load: () => Promise<T>, key: string, fallback: string) {
  const list = useLoader(load, key);
  const edit = useChange(list.reload, fallback);
  return { data: list.data, loadError: list.error, reload: list.reload, ...edit };
}
