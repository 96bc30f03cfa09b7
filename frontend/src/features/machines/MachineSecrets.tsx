import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { copySecrets, deleteSecrets, getMachineSecrets, type MachineSecret } from "../../api/secrets";

const names = (value: string) =>
  value
    .split(",")
    .map((n) => n.trim())
    .filter(Boolean);

/** The key profiles a machine keeps: list, copy from this computer by name, delete. */
export function MachineSecrets({ machineId }: { machineId: string }) {
  const { t } = useTranslation();
  const [secrets, setSecrets] = useState<MachineSecret[] | null>(null);
  const [toCopy, setToCopy] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const load = useCallback(() => {
    getMachineSecrets(machineId).then(setSecrets, () => setSecrets([]));
  }, [machineId]);
  useEffect(load, [load]);
  const run = (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    action()
      .then(() => setToCopy(""))
      .catch((failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => {
        setBusy(false);
        load();
      });
  };
  const copy = (event: FormEvent) => {
    event.preventDefault();
    const chosen = names(toCopy);
    if (chosen.length) run(() => copySecrets(machineId, chosen));
  };
  return (
    <div className="machine-secrets" data-testid={`secrets-${machineId}`}>
      <h4>{t("secrets.title")}</h4>
      {secrets && secrets.length === 0 && <p className="muted">{t("secrets.none")}</p>}
      {secrets && secrets.length > 0 && (
        <ul className="connector-list">
          {secrets.map((secret) => (
            <li key={secret.name} className="connector-entry" data-secret={secret.name}>
              <span dir="auto">{secret.name}</span>
              <button type="button" className="button" disabled={busy} onClick={() => run(() => deleteSecrets(machineId, [secret.name]))}>
                {t("secrets.delete", { name: secret.name })}
              </button>
            </li>
          ))}
        </ul>
      )}
      <form className="connector-form" onSubmit={copy}>
        <label className="connector-field">
          <span>{t("secrets.copyNames")}</span>
          <input className="text-input" value={toCopy} onChange={(event) => setToCopy(event.target.value)} dir="ltr" />
        </label>
        <button type="submit" className="button" disabled={busy || names(toCopy).length === 0}>
          {t("secrets.copy")}
        </button>
      </form>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
