import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { setGmailFilters, type Connector } from "../../../api/connectors";
import type { JsonObject } from "../../../api/json";
import { ErrorNote, Field } from "../../../ui/Form";
import { Switch } from "../../../ui/Switch";
import { useAction } from "../../../lib/useLoader";
import { listFromText, readFilters, settingLabel, type FilterValue } from "./records";

// Lists are edited as text and turned back into lists when saved.
type Draft = Record<string, boolean | string>;

const draftOf = (filters: [string, FilterValue][]): Draft =>
  Object.fromEntries(filters.map(([key, value]) => [key, Array.isArray(value) ? value.join(", ") : value]));

/** Which mail the assistant reads: the filter settings the Gmail connection reports, saved together. */
export function GmailFilters({ connector, onChanged }: { connector: Connector; onChanged: () => void }) {
  const { t } = useTranslation();
  const filters = readFilters(connector.raw);
  const [draft, setDraft] = useState<Draft>(() => draftOf(filters));
  const action = useAction(t("connectorProviders.failed"));
  if (filters.length === 0) return null;
  const label = (key: string) => t(`connectorProviders.filter.${key}`, { defaultValue: settingLabel(key) });
  const save = async (event: FormEvent) => {
    event.preventDefault();
    const settings: JsonObject = {};
    for (const [key, value] of filters) settings[key] = Array.isArray(value) ? listFromText(String(draft[key] ?? "")) : draft[key];
    if (await action.run(() => setGmailFilters(settings))) onChanged();
  };
  const title = t("connectorProviders.filters");
  return (
    <section className="provider-section" aria-label={title} data-testid="gmail-filters">
      <h5>{title}</h5>
      <form className="provider-stack" onSubmit={(event) => void save(event)}>
        {filters.map(([key, value]) =>
          typeof value === "boolean" ? (
            <div key={key} className="connector-entry">
              <Switch checked={draft[key] === true} label={label(key)} onChange={(next) => setDraft({ ...draft, [key]: next })} testId={`filter-${key}`} />
              <span aria-hidden="true">{label(key)}</span>
            </div>
          ) : (
            <Field
              key={key}
              label={Array.isArray(value) ? t("connectorProviders.listHint", { name: label(key) }) : label(key)}
              value={String(draft[key] ?? "")}
              onChange={(next) => setDraft({ ...draft, [key]: next })}
              testId={`filter-${key}`}
            />
          ),
        )}
        <ErrorNote error={action.error} />
        <div className="form-actions">
          <button type="submit" className="button primary" disabled={action.busy}>
            {t("connectorProviders.saveFilters")}
          </button>
        </div>
      </form>
    </section>
  );
}
