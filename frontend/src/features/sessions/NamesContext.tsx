import { createContext, useContext, useMemo, type ReactNode } from "react";
import type { Machine } from "../../api/machines";
import type { SessionSummary } from "../../api/sessions";
import { namesFrom, type Names } from "./names";

const NamesContext = createContext<Names>(namesFrom([], []));

/** Gives the views below the names of the listed sessions and machines. */
export function NamesProvider({ sessions, machines, children }: { sessions: readonly SessionSummary[]; machines: readonly Machine[]; children: ReactNode }) {
  const names = useMemo(() => namesFrom(sessions, machines), [sessions, machines]);
  return <NamesContext.Provider value={names}>{children}</NamesContext.Provider>;
}

export const useNames = (): Names => useContext(NamesContext);
