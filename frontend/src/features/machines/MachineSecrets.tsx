import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Machine } from "../../api/machines";
import { copySealedSecrets, copySecrets, deleteSecrets, getMachineSecrets } from "../../api/secrets";
import { keyProfileName } from "../../i18n/labels";
import { useEditableList } from "../../lib/useEditableList";
import { ErrorNote } from "../../ui/Form";
import { ConnectorField } from "../connectors/ConnectorField";
import "./machines.css";

const names = (value: string) =>
  value
    .split(",")
    .map((n) => n.trim())
    .filter(Boolean);

/**
 * The key profiles a machine keeps: list, copy from this computer by name, delete, and copy a
 * key the user types, sealed for the machine so that only it can read the value. Without
 * `keyPush` (the account's policy) the two copies are not offered.
 */
export function MachineSecrets({ machine, keyPush = true }: { machine: Machine; keyPush?: boolean }) {
  const { t } = useTranslation();
  const machineId = machine.id;
  const keys = useEditableList(() => getMachineSecrets(machineId).catch(() => []), machineId, t("forms.failed"));
  const [toCopy, setToCopy] = useState("");

  const copy = (event: FormEvent) => {
    event.preventDefault();
    const chosen = names(toCopy);
    if (chosen.length) void keys.change(() => copySecrets(machineId, chosen)).then((done) => done && setToCopy(""));
  };
  return (
    <div className="machine-secrets" data-testid={`secrets-${machineId}`}>
      <h4>{t("secrets.title")}</h4>
      {keys.data && keys.data.length === 0 && <p className="muted">{t("secrets.none")}</p>}
      {keys.data && keys.data.length > 0 && (
        <ul className="connector-list">
          {keys.data.map((secret) => (
            <li key={secret.name} className="connector-entry" data-secret={secret.name}>
              <span dir="auto">{keyProfileName(t, secret.name)}</span>
              <button type="button" className="button" disabled={keys.busy} onClick={() => void keys.change(() => deleteSecrets(machineId, [secret.name]))}>
                {t("secrets.delete", { name: keyProfileName(t, secret.name) })}
              </button>
            </li>
          ))}
        </ul>
      )}
      {keyPush && (
        <>
          <form className="connector-form" onSubmit={copy}>
            <ConnectorField label={t("secrets.copyNames")} value={toCopy} onChange={setToCopy} dir="ltr" />
            <button type="submit" className="button" disabled={keys.busy || names(toCopy).length === 0}>
              {t("secrets.copy")}
            </button>
          </form>
          {machine.seal_pubkey ? (
            <SealedCopy busy={keys.busy} send={(name, value) => keys.change(() => copySealedSecrets(machineId, machine.seal_pubkey, { [name]: value }))} />
          ) : (
            <p className="muted">{t("secrets.noSealingKey")}</p>
          )}
        </>
      )}
      <ErrorNote error={keys.error} />
    </div>
  );
}

/** A key typed here, sent sealed; the value leaves the form as soon as it was sent. */
function SealedCopy({ busy, send }: { busy: boolean; send: (name: string, value: string) => Promise<boolean> }) {
  const { t } = useTranslation();
  const hintId = useId();
  const [name, setName] = useState("");
  const [value, setValue] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void send(name.trim(), value).then((done) => {
      if (!done) return;
      setName("");
      setValue("");
    });
  };
  return (
    <form className="connector-form" onSubmit={submit} data-testid="sealed-copy" aria-describedby={hintId}>
      <p id={hintId} className="muted sealed-copy-hint">
        {t("secrets.sealedHint")}
      </p>
      <ConnectorField label={t("secrets.sealedName")} value={name} onChange={setName} dir="ltr" />
      <ConnectorField label={t("secrets.sealedValue")} value={value} onChange={setValue} dir="ltr" type="password" autoComplete="off" />
      <button type="submit" className="button" disabled={busy || !name.trim() || !value}>
        {t("secrets.sealedCopy")}
      </button>
    </form>
  );
}
