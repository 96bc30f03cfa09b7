import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ConnectorCard } from "./ConnectorCard";
import "./connectors.css";
import { MachineSelect } from "./MachineSelect";
import { useConnectors, useMachines } from "./useConnectors";

const THIS_COMPUTER = "";

/** Connected apps of this computer or of one of the machines; `only` narrows the list to one connector. */
export function ConnectorsSection({ only, children }: { only?: string; children?: ReactNode }) {
  const { t } = useTranslation();
  const machines = useMachines();
  const [target, setTarget] = useState(THIS_COMPUTER);
  const machine = machines.find((m) => m.id === target) ?? null;
  const list = useConnectors(machine ? machine.id : null);
  const shown = list.connectors?.filter((c) => !only || c.name === only) ?? null;

  return (
    <div className="settings-group" data-testid="connectors" data-machine={machine?.id ?? "local"}>
      <div className="connectors-bar">
        <h3 className="group-title">{t("connectors.title")}</h3>
        {machines.length > 0 && (
          <MachineSelect
            label={t("connectors.where")}
            machines={machines}
            value={target}
            onChange={setTarget}
            first={{ value: THIS_COMPUTER, text: t("connectors.thisComputer") }}
            testId="connector-target"
          />
        )}
      </div>
      {children}
      {list.error ? (
        <p className="form-error" role="alert">
          {list.error}
        </p>
      ) : shown === null ? (
        <p className="muted">{t("connectors.loading")}</p>
      ) : shown.length === 0 ? (
        <p className="muted">{t("connectors.none")}</p>
      ) : (
        <ul className="connector-list">
          {shown.map((connector) => (
            <ConnectorCard
              key={`${machine?.id ?? "local"}:${connector.name}`}
              connector={connector}
              machine={machine}
              machines={machines}
              onChanged={list.reload}
              onList={list.replace}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
