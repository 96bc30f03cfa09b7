import { useCallback } from "react";
import { useAction, useLoader } from "./useLoader";

/**
 * A list the view reads and changes: one change at a time, its failure kept for the view,
 * and the list read again after every change, whether it worked or not.
 */
export function useEditableList<T>(load: () => Promise<T>, key: string, fallback: string) {
  const list = useLoader(load, key);
  const action = useAction(fallback);
  const { run } = action;
  const { reload } = list;
  const change = useCallback(
    async (send: () => Promise<unknown>): Promise<boolean> => {
      const done = await run(send);
      reload();
      return done;
    },
    [run, reload],
  );
  return { data: list.data, loadError: list.error, reload, busy: action.busy, error: action.error, setError: action.setError, change };
}
