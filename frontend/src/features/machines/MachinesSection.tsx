import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { getCloudMachines, getMachines, removeMachine, renameMachine, type Machine } from "../../api/machines";
import { getMe } from "../../api/service";
import { useLoader } from "../../lib/useLoader";
import { sendWindowEvent, useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { ConfirmButton } from "../../ui/Form";
import "../updates/updates.css";
import { PhonePairing } from "../phone/PhonePairing";
import { DeviceApproval } from "./DeviceApproval";
import { MachineSecrets } from "./MachineSecrets";
import { RemoteAccess } from "./RemoteAccess";
import { Sandboxes } from "./Sandboxes";

function MachineRow({ machine, onChanged, keyPush }: { machine: Machine; onChanged: () => void; keyPush: boolean }) {
  const { t } = useTranslation();
  const [name, setName] = useState(machine.name);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const run = (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    action()
      .then(() => {
        sendWindowEvent(WINDOW_EVENTS.machinesChanged);
        onChanged();
      })
      .catch((failure: unknown) => setError(failure instanceof Error ? failure.message : t("machines.failed")))
      .finally(() => setBusy(false));
  };

  const trimmed = name.trim();
  return (
    <li className="setting-row" data-machine-id={machine.id}>
      <div className="setting-text">
        <input
          className="machine-name-input"
          value={name}
          aria-label={t("machines.name")}
          onChange={(event) => setName(event.target.value)}
          dir="auto"
        />
        <p>{machine.connected ? t("machines.connected") : t("machines.offline")}</p>
        {machine.connected && <MachineSecrets machine={machine} keyPush={keyPush} />}
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
      </div>
      {trimmed !== "" && trimmed !== machine.name && (
        <button type="button" className="button" disabled={busy} onClick={() => run(() => renameMachine(machine.id, trimmed))}>
          {t("machines.rename")}
        </button>
      )}
      <ConfirmButton
        label={t("machines.remove")}
        question={t("machines.confirmRemove", { name: machine.name })}
        keepLabel={t("machines.keep")}
        disabled={busy}
        onConfirm={() => run(() => removeMachine(machine.id))}
      />
    </li>
  );
}

/** The machines this computer can drive: its own list and the cloud account's. */
export interface ApprovalRequest {
  code: string;
  onDone: () => void;
}

export function MachinesSection({ approval }: { approval?: ApprovalRequest | null }) {
  // The account's policy may forbid pushing keys to machines; an unreadable policy leaves it allowed.
  const me = useLoader((signal) => getMe({ signal }), "me");
  const keyPush = me.data?.policies.key_push ?? true;
  const { t } = useTranslation();
  const [machines, setMachines] = useState<Machine[] | null>(null);
  const live = useRef(true);

  const load = useCallback(() => {
    void Promise.all([getMachines().catch(() => []), getCloudMachines()]).then(([local, cloud]) => {
      if (live.current) setMachines([...local, ...cloud.machines]);
    });
  }, []);

  useEffect(() => {
    live.current = true;
    load();
    return () => {
      live.current = false;
    };
  }, [load]);
  useWindowEvent(WINDOW_EVENTS.machinesChanged, load);

  return (
    <>
      {approval && <DeviceApproval code={approval.code} onDone={approval.onDone} />}
    <div className="settings-group" data-testid="machines">
      <h3 className="group-title">{t("machines.title")}</h3>
      {machines === null ? (
        <p className="muted">{t("machines.loading")}</p>
      ) : machines.length === 0 ? (
        <p className="muted">{t("machines.none")}</p>
      ) : (
        <ul className="machine-list">
          {machines.map((machine) => (
            <MachineRow key={`${machine.id}:${machine.name}`} machine={machine} onChanged={load} keyPush={keyPush} />
          ))}
        </ul>
      )}
    </div>
    <RemoteAccess />
    <Sandboxes />
    <PhonePairing />
    </>
  );
}
