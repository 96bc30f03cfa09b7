import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ConfigurationError, createConfiguration, deleteConfiguration, editConfiguration, getConfigurations } from "../../api/cloud";
import { useChange } from "../../lib/useEditableList";
import { useLoader } from "../../lib/useLoader";
import { ConfirmButton, ErrorNote } from "../../ui/Form";
import { ConnectorField } from "../connectors/ConnectorField";
import "./cloudRecords.css";
import { changedFields, CONFIGURATION_FIELDS, heldByText, readAll, readConfiguration, type Configuration, type ConfigurationField } from "./cloudRecordRules";

const loadConfigurations = () => getConfigurations().then((list) => readAll(list, readConfiguration));
const EMPTY: Configuration = { name: "", repository: "", branch: "" };

/** A change of a configuration whose refusal also says who holds what it asked for. */
function useConfigurationChange(after: () => void) {
  const { t } = useTranslation();
  const edit = useChange(after, t("forms.failed"));
  const [heldBy, setHeldBy] = useState<string | null>(null);
  const change = (send: () => Promise<unknown>) => {
    setHeldBy(null);
    return edit.change(() =>
      send().catch((failure: unknown) => {
        if (failure instanceof ConfigurationError) setHeldBy(heldByText(failure.heldBy));
        throw failure;
      }),
    );
  };
  return { busy: edit.busy, error: edit.error, heldBy, change };
}

function ConfigurationFailure({ error, heldBy }: { error: string | null; heldBy: string | null }) {
  const { t } = useTranslation();
  if (!error) return null;
  return (
    <p className="form-error" role="alert">
      {error}
      {heldBy && (
        <>
          {" "}
          <span dir="auto" data-testid="held-by">
            {t("cloudRecords.heldBy", { holder: heldBy })}
          </span>
        </>
      )}
    </p>
  );
}

function ConfigurationFields({ value, onChange }: { value: Configuration; onChange: (next: Configuration) => void }) {
  const { t } = useTranslation();
  const set = (field: ConfigurationField, text: string) => onChange({ ...value, [field]: text });
  return (
    <>
      {CONFIGURATION_FIELDS.map((field) => (
        <ConnectorField key={field} label={t(`cloudRecords.fields.${field}`)} value={value[field]} onChange={(text) => set(field, text)} dir="ltr" />
      ))}
    </>
  );
}

/** The cloud's GitHub configurations: list, add, change what was edited, delete. */
export function GithubConfigurations() {
  const { t } = useTranslation();
  const list = useLoader(loadConfigurations, "");
  return (
    <div className="settings-group" data-testid="github-configurations">
      <h3 className="group-title">{t("cloudRecords.configurations")}</h3>
      <ErrorNote error={list.error} />
      {list.data?.length === 0 && <p className="muted">{t("cloudRecords.noConfigurations")}</p>}
      {list.data && list.data.length > 0 && (
        <ul className="connector-list">
          {list.data.map((configuration) => (
            <ConfigurationCard key={`${configuration.name}\n${configuration.repository}\n${configuration.branch}`} configuration={configuration} onChanged={list.reload} />
          ))}
        </ul>
      )}
      <NewConfiguration onAdded={list.reload} />
    </div>
  );
}

function ConfigurationCard({ configuration, onChanged }: { configuration: Configuration; onChanged: () => void }) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState(configuration);
  const { busy, error, heldBy, change } = useConfigurationChange(onChanged);
  const changes = changedFields(configuration, draft);
  const save = (event: FormEvent) => {
    event.preventDefault();
    void change(() => editConfiguration(configuration.name, changes));
  };
  return (
    <li className="connector-card" data-configuration={configuration.name}>
      <div className="connector-head">
        <h4 dir="auto">{configuration.name}</h4>
        <ConfirmButton
          label={t("cloudRecords.deleteConfiguration", { name: configuration.name })}
          question={t("cloudRecords.deleteQuestion", { name: configuration.name })}
          confirmLabel={t("cloudRecords.delete")}
          keepLabel={t("cloudRecords.keep")}
          disabled={busy}
          onConfirm={() => void change(() => deleteConfiguration(configuration.name))}
        />
      </div>
      <form className="connector-form" onSubmit={save}>
        <ConfigurationFields value={draft} onChange={setDraft} />
        <button type="submit" className="button" disabled={busy || Object.keys(changes).length === 0}>
          {t("cloudRecords.saveChanges")}
        </button>
      </form>
      <ConfigurationFailure error={error} heldBy={heldBy} />
    </li>
  );
}

function NewConfiguration({ onAdded }: { onAdded: () => void }) {
  const { t } = useTranslation();
  const headingId = useId();
  const [draft, setDraft] = useState(EMPTY);
  const { busy, error, heldBy, change } = useConfigurationChange(onAdded);
  const add = (event: FormEvent) => {
    event.preventDefault();
    const fields = { name: draft.name.trim(), repository: draft.repository.trim(), branch: draft.branch.trim() };
    void change(() => createConfiguration(fields)).then((done) => done && setDraft(EMPTY));
  };
  return (
    <form className="connector-form cloud-new-configuration" onSubmit={add} data-testid="new-configuration" aria-labelledby={headingId}>
      <h4 id={headingId} className="cloud-records-heading">
        {t("cloudRecords.newConfiguration")}
      </h4>
      <ConnectorField label={t("cloudRecords.fields.name")} value={draft.name} onChange={(name) => setDraft({ ...draft, name })} dir="ltr" />
      <ConfigurationFields value={draft} onChange={setDraft} />
      <button type="submit" className="button primary" disabled={busy || !draft.name.trim()}>
        {t("cloudRecords.addConfiguration")}
      </button>
      <ConfigurationFailure error={error} heldBy={heldBy} />
    </form>
  );
}
