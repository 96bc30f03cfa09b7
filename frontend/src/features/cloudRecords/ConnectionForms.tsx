import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { delegateConnection, setConnectionRouting, type RoutingChoice } from "../../api/cloud";
import type { Machine } from "../../api/machines";
import { getPersonas } from "../../api/personas";
import { useChange } from "../../lib/useEditableList";
import { useLoader } from "../../lib/useLoader";
import { ErrorNote } from "../../ui/Form";
import { ConnectorField } from "../connectors/ConnectorField";
import { MachineSelect } from "../connectors/MachineSelect";
import { cloudMachineId, delegateTargets, type CloudConnection } from "./cloudRecordRules";

const NO_MACHINE = "";
const DEFAULT_PERSONA = "";

/** Where the connection's events go: a scope, a machine (or none: the cloud), and a persona. */
export function RoutingForm({ connection, machines, onSaved }: { connection: CloudConnection; machines: Machine[]; onSaved: () => void }) {
  const { t } = useTranslation();
  const personaId = useId();
  const personas = useLoader(() => getPersonas().then((p) => p.personas), "");
  const [scope, setScope] = useState(connection.scope);
  const [machineId, setMachineId] = useState(connection.machineId);
  const [persona, setPersona] = useState(connection.persona ?? DEFAULT_PERSONA);
  const [saved, setSaved] = useState(false);
  const { busy, error, change } = useChange(onSaved, t("forms.failed"));
  const byCloudId = machines.map((m) => ({ ...m, id: cloudMachineId(m) }));

  const save = (event: FormEvent) => {
    event.preventDefault();
    setSaved(false);
    const choice: RoutingChoice = { scope: scope.trim(), machine_id: machineId };
    if (persona !== DEFAULT_PERSONA) choice.persona = persona;
    void change(async () => {
      const result = await setConnectionRouting(connection.id, choice);
      if (!result.ok) throw new Error(result.error);
    }).then(setSaved);
  };
  return (
    <form className="connector-form" onSubmit={save} data-testid="cloud-routing">
      <ConnectorField label={t("cloudRecords.scope")} value={scope} onChange={setScope} dir="ltr" required />
      <MachineSelect
        label={t("cloudRecords.machine")}
        machines={byCloudId}
        value={machineId}
        onChange={setMachineId}
        first={{ value: NO_MACHINE, text: t("cloudRecords.noMachine") }}
      />
      <label className="connector-field inline" htmlFor={personaId}>
        <span>{t("cloudRecords.persona")}</span>
        <select id={personaId} className="select" value={persona} onChange={(event) => setPersona(event.target.value)}>
          <option value={DEFAULT_PERSONA}>{t("cloudRecords.defaultPersona")}</option>
          {persona !== DEFAULT_PERSONA && !personas.data?.some((p) => p.id === persona) && <option value={persona}>{persona}</option>}
          {(personas.data ?? []).map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </label>
      <button type="submit" className="button" disabled={busy || !scope.trim()}>
        {t("cloudRecords.saveRouting")}
      </button>
      {saved && (
        <p className="muted" role="status">
          {t("cloudRecords.routingSaved")}
        </p>
      )}
      <ErrorNote error={error} />
    </form>
  );
}

/**
 * Hands the connection to a machine, which must have a sealing key. The credential the cloud
 * answers is for the machine only: the page neither shows nor keeps it.
 */
export function DelegateForm({ connection, machines, onDone }: { connection: CloudConnection; machines: Machine[]; onDone: () => void }) {
  const { t } = useTranslation();
  const targets = delegateTargets(machines);
  const [chosen, setChosen] = useState("");
  const [delegatedTo, setDelegatedTo] = useState<string | null>(null);
  const { busy, error, change } = useChange(onDone, t("forms.failed"));
  const machine = targets.find((m) => m.id === chosen) ?? targets[0];
  if (!machine) return null;

  const delegate = (event: FormEvent) => {
    event.preventDefault();
    setDelegatedTo(null);
    void change(() => delegateConnection(connection.id, machine.seal_pubkey ?? "", cloudMachineId(machine))).then(
      (done) => done && setDelegatedTo(machine.name),
    );
  };
  return (
    <form className="connector-form" onSubmit={delegate} data-testid="cloud-delegate">
      <MachineSelect label={t("cloudRecords.delegateTo")} machines={targets} value={machine.id} onChange={setChosen} />
      <button type="submit" className="button" disabled={busy}>
        {t("cloudRecords.delegate")}
      </button>
      {delegatedTo && (
        <p className="muted" role="status">
          {t("cloudRecords.delegated", { name: delegatedTo })}
        </p>
      )}
      <ErrorNote error={error} />
    </form>
  );
}
