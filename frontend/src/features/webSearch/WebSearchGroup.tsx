import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  chooseSearchProvider,
  getWebSearch,
  removeSearchKey,
  setFetchViaProvider,
  setSearchKey,
  type SearchProvider,
} from "../../api/webSearch";
import { useLoader, useSave } from "../../lib/useLoader";
import { openExternal } from "../../shell/opener";
import { ErrorNote, Field } from "../../ui/Form";
import { SwitchRow } from "../../ui/SettingRow";
import "./webSearch.css";

function KeyRow({ provider, machineId, onSaved }: { provider: SearchProvider; machineId?: string | null; onSaved: () => void }) {
  const { t } = useTranslation();
  const [key, setKey] = useState("");
  const { save, busy, error } = useSave(() => {
    setKey("");
    onSaved();
  });
  return (
    <div className="search-key" data-provider-key={provider.id}>
      <p className="muted">{provider.key_set ? t("webSearch.keySet") : t("webSearch.keyMissing")}</p>
      <div className="form-row">
        <Field label={t("webSearch.keyLabel", { name: provider.name })} type="password" dir="ltr" value={key} onChange={setKey} />
        <button
          type="button"
          className="button"
          disabled={busy || key.trim() === ""}
          onClick={() => void save(() => setSearchKey(provider.id, key.trim(), machineId))}
        >
          {t("webSearch.saveKey")}
        </button>
        {provider.key_set && (
          <button type="button" className="button" disabled={busy} onClick={() => void save(() => removeSearchKey(provider.id, machineId))}>
            {t("webSearch.removeKey")}
          </button>
        )}
        {provider.key_url && (
          <button type="button" className="link-button" onClick={() => void openExternal(provider.key_url ?? "")}>
            {t("webSearch.getKey")}
          </button>
        )}
      </div>
      <ErrorNote error={error} />
    </div>
  );
}

/** Where the agent searches the web, the providers' keys, and whether pages are fetched through the provider. */
export function WebSearchGroup({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const name = useId();
  const search = useLoader(() => getWebSearch(machineId), machineId ?? "");
  const { save, busy, error } = useSave(search.reload);
  const data = search.data;
  return (
    <div className="settings-group" data-testid="web-search">
      <h3 className="group-title">{t("webSearch.title")}</h3>
      <ErrorNote error={search.error ?? error} />
      {!data && !search.error && <p className="muted">{t("forms.loading")}</p>}
      {data && (
        <>
          <fieldset className="provider-choice">
            <legend>{t("webSearch.provider")}</legend>
            {data.providers.length === 0 && <p className="muted">{t("webSearch.noProviders")}</p>}
            {data.providers.map((provider) => (
              <div key={provider.id} className="provider-option" data-provider={provider.id}>
                <label>
                  <input
                    type="radio"
                    name={name}
                    checked={data.provider === provider.id}
                    disabled={busy}
                    onChange={() => void save(() => chooseSearchProvider(provider.id, machineId))}
                  />
                  <span>{provider.name}</span>
                </label>
                {provider.needs_key && <KeyRow provider={provider} machineId={machineId} onSaved={search.reload} />}
              </div>
            ))}
          </fieldset>
          <SwitchRow
            title={t("webSearch.fetchVia")}
            hint={t("webSearch.fetchViaHint")}
            checked={data.fetch_via_provider}
            disabled={busy}
            testId="fetch-via-provider"
            onChange={(enabled) => void save(() => setFetchViaProvider(enabled, machineId))}
          />
        </>
      )}
    </div>
  );
}
