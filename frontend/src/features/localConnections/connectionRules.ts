import { text, type JsonObject } from "../../api/json";

/** The tools pages that start the connection, each in its own mode. */
export const CONNECTION_MODES = ["worker", "opencode", "dsh"] as const;
export type ConnectionMode = (typeof CONNECTION_MODES)[number];

export interface ConnectionState {
  installed: boolean;
  running: boolean;
  mode?: string;
  address: string;
  directory: string;
  error?: string;
}

export function readConnectionState(body: JsonObject): ConnectionState {
  return {
    installed: body.installed === true,
    running: body.running === true,
    mode: text(body.mode),
    address: text(body.address) ?? "",
    directory: text(body.directory) ?? "",
    error: text(body.error) || undefined,
  };
}

/** What the page shows for its mode: one connection runs at a time, possibly in another mode. */
export function connectionPhase(state: ConnectionState, mode: ConnectionMode): "not-installed" | "stopped" | "running" | "other-mode" {
  if (!state.installed) return "not-installed";
  if (!state.running) return "stopped";
  return state.mode === undefined || state.mode === mode ? "running" : "other-mode";
}
