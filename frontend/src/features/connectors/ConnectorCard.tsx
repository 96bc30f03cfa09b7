import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  connectDirect,
  connectManaged,
  connectManagedOnMachine,
  connectSealed,
  connectToolServer,
  disconnect,
  setTools,
  type Connector,
  type ManagedOptions,
} from "../../api/connectors";
import type { Machine } from "../../api/machines";
import { knownCapabilities, knownCloudBase } from "../../api/service";
import { Switch } from "../../ui/Switch";
import { ConnectForm } from "./ConnectForm";
import { ConnectorDetails } from "./ConnectorDetails";
import { beginManagedOnMachine, TEXTS, type ManagedWait } from "./managedConnection";
import { MoveToMachine } from "./MoveToMachine";
import { ManagedChoice } from "./providers/ManagedChoice";
import { ProviderPanel } from "./providers/ProviderPanel";

export interface ConnectorCardProps {
  connector: Connector;
  /** null: this computer. */
  machine: Machine | null;
  machines: Machine[];
  onChanged: () => void;
  onList: (list: Connector[]) => void;
}

function errorText(failure: unknown): string {
  return failure instanceof Error && failure.message ? failure.message : String(failure);
}

export function ConnectorCard({ connector, machine, machines, onChanged, onList }: ConnectorCardProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [waiting, setWaiting] = useState(false);
  const [options, setOptions] = useState<ManagedOptions>({});
  const wait = useRef<ManagedWait | null>(null);
  useEffect(() => () => wait.current?.stop(), []);

  const run = (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    // An action may throw before it has a promise (a machine's sealing key that does not decode).
    new Promise((resolve) => resolve(action()))
      .then(onChanged, (failure: unknown) => setError(errorText(failure)))
      .finally(() => setBusy(false));
  };

  const connectManagedHere = () => {
    if (!machine) return run(() => connectManaged(connector.name, options));
    const { wallet, cloudMode } = knownCapabilities();
    if (wallet || !cloudMode || !knownCloudBase()) {
      return run(() =>
        connectManagedOnMachine(connector.name, machine.id, machine.name).catch((failure: unknown) => {
          throw new Error(errorText(failure) === TEXTS.notSignedIn ? TEXTS.signInFirstWallet : errorText(failure));
        }),
      );
    }
    setError(null);
    setBusy(true);
    beginManagedOnMachine({ connector: connector.name, machine, ...options }, onList)
      .then(async (started) => {
        wait.current = started;
        setWaiting(true);
        const outcome = await started.done;
        wait.current = null;
        setWaiting(false);
        if (outcome.kind === "failed") setError(outcome.error);
        if (outcome.kind !== "stopped") onChanged();
      })
      .catch((failure: unknown) => setError(errorText(failure)))
      .finally(() => setBusy(false));
  };

  const connectWithForm = (values: Record<string, string>) =>
    run(() => (machine ? connectSealed(machine.id, machine.seal_pubkey, connector.name, values) : connectDirect(connector.name, values)));

  const machineId = machine?.id ?? null;
  return (
    <li className="connector-card" data-connector={connector.name} data-connected={String(connector.connected)}>
      <div className="connector-head">
        <h4>{connector.title}</h4>
        <span className={connector.connected ? "tag connected" : "tag"}>{connector.connected ? t("connectors.connected") : t("connectors.notConnected")}</span>
      </div>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {connector.connected ? (
        <>
          <div className="connector-actions">
            <Switch
              checked={connector.tools_enabled}
              label={t("connectors.tools", { title: connector.title })}
              disabled={busy}
              onChange={(next) => run(() => setTools(machineId, connector.name, next))}
            />
            <span className="muted">{t("connectors.toolsHint")}</span>
            <button type="button" className="button" disabled={busy} onClick={() => run(() => disconnect(machineId, connector.name))}>
              {t("connectors.disconnect")}
            </button>
          </div>
          {!machine && <ConnectorDetails connector={connector} onChanged={onChanged} />}
          <ProviderPanel connector={connector} machineId={machineId} onChanged={onChanged} />
          {!machine && machines.length > 0 && <MoveToMachine connector={connector} machines={machines} onMoved={onChanged} />}
        </>
      ) : (
        <div className="connector-connect">
          {connector.fields.length > 0 && <ConnectForm connector={connector.name} fields={connector.fields} busy={busy} onSubmit={connectWithForm} />}
          {connector.managed && !connector.managed_paused && connector.name === "github" && (
            <ManagedChoice value={options} onChange={setOptions} disabled={busy || waiting} />
          )}
          {connector.managed && !connector.managed_paused && (
            <button type="button" className="button primary" disabled={busy || waiting} onClick={connectManagedHere}>
              {t("connectors.connectManaged")}
            </button>
          )}
          {connector.managed && connector.managed_paused && <p className="muted">{t("connectors.managedPaused")}</p>}
          {connector.mcp && !machine && (
            <button type="button" className="button" disabled={busy} onClick={() => run(() => connectToolServer(connector.name))}>
              {t("connectors.connectToolServer")}
            </button>
          )}
          <ProviderPanel connector={connector} machineId={machineId} onChanged={onChanged} />
          {waiting && (
            <p className="muted" role="status" data-testid="managed-waiting">
              {t("connectors.waiting")}{" "}
              <button type="button" className="button" onClick={() => wait.current?.stop()}>
                {t("connectors.stopWaiting")}
              </button>
            </p>
          )}
        </div>
      )}
    </li>
  );
}
