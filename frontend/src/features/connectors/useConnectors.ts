import { useCallback, useEffect, useRef, useState } from "react";
import { getConnectors, type Connector } from "../../api/connectors";
import { getCloudMachines, getMachines, type Machine } from "../../api/machines";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";

/** Every machine this computer can reach, its own list and the cloud account's. */
export function useMachines(): Machine[] {
  const [machines, setMachines] = useState<Machine[]>([]);
  const load = useCallback(() => {
    let live = true;
    void Promise.all([getMachines().catch(() => []), getCloudMachines()]).then(([local, cloud]) => {
      if (live) setMachines([...local, ...cloud.machines]);
    });
    return () => {
      live = false;
    };
  }, []);
  useEffect(load, [load]);
  useWindowEvent(WINDOW_EVENTS.machinesChanged, load);
  return machines;
}

export interface ConnectorList {
  connectors: Connector[] | null;
  error: string | null;
  reload: () => void;
  replace: (list: Connector[]) => void;
}

interface Loaded {
  target: string | null;
  connectors: Connector[] | null;
  error: string | null;
}

/** The connectors of this computer (null) or of one machine; a later answer for another target is dropped. */
export function useConnectors(machineId: string | null): ConnectorList {
  const [loaded, setLoaded] = useState<Loaded>({ target: null, connectors: null, error: null });
  const current = useRef(machineId);
  const reload = useCallback(() => {
    const target = machineId;
    current.current = target;
    getConnectors(target).then(
      (connectors) => current.current === target && setLoaded({ target, connectors, error: null }),
      (failure: unknown) =>
        current.current === target && setLoaded({ target, connectors: null, error: failure instanceof Error ? failure.message : String(failure) }),
    );
  }, [machineId]);
  useEffect(reload, [reload]);
  const replace = useCallback((connectors: Connector[]) => setLoaded({ target: current.current, connectors, error: null }), []);
  const fresh = loaded.target === machineId;
  return { connectors: fresh ? loaded.connectors : null, error: fresh ? loaded.error : null, reload, replace };
}
