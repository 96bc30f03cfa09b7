import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import {
  attachHelperService,
  discoverHelperService,
  getHelperService,
  helperServiceCredentials,
  startHelperService,
  stopHelperService,
} from "../../api/localConnections";
import { useAction, useLoader } from "../../lib/useLoader";
import { ErrorNote, Field } from "../../ui/Form";
import "../localConnections/connection.css";
import { readCredentials, readDiscovered, readHelperState, type Credential } from "./helperRules";

function CredentialRow({ credential }: { credential: Credential }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(!credential.secret);
  return (
    <li>
      <span dir="ltr">{credential.name}</span>
      <input className="input" readOnly type={shown ? "text" : "password"} value={credential.value} dir="ltr" aria-label={credential.name} />
      {credential.secret && (
        <button type="button" className="button small" aria-pressed={shown} onClick={() => setShown(!shown)} aria-label={t("productServices.helper.showName", { name: credential.name })}>
          {t("productServices.helper.show")}
        </button>
      )}
    </li>
  );
}

function Credentials() {
  const { t } = useTranslation();
  const action = useAction(t("forms.failed"));
  const [credentials, setCredentials] = useState<Credential[] | null>(null);
  const fetch = () => void action.run(async () => setCredentials(readCredentials(await helperServiceCredentials())));
  return (
    <div className="setting-row" data-testid="helper-credentials">
      <div className="setting-text">
        <h3>{t("productServices.helper.credentials")}</h3>
        <p>{t("productServices.helper.credentialsHint")}</p>
        {credentials && credentials.length === 0 && <p className="muted">{t("productServices.helper.noCredentials")}</p>}
        {credentials && credentials.length > 0 && (
          <ul className="helper-credentials">
            {credentials.map((credential) => (
              <CredentialRow key={credential.name} credential={credential} />
            ))}
          </ul>
        )}
        <ErrorNote error={action.error} />
      </div>
      <button type="button" className="button" disabled={action.busy} onClick={fetch}>
        {t("productServices.helper.getCredentials")}
      </button>
    </div>
  );
}

/** The helper service: found on the network or attached by address, or started on this computer. */
export function HelperServicePage() {
  const { t } = useTranslation();
  const state = useLoader(async () => readHelperState(await getHelperService()), "hermes");
  const action = useAction(t("forms.failed"));
  const [found, setFound] = useState<string[] | null>(null);
  const [url, setUrl] = useState("");
  const [address, setAddress] = useState("");
  const run = (send: () => Promise<unknown>) => void action.run(send).then(state.reload);
  const discover = () => void action.run(async () => setFound(readDiscovered(await discoverHelperService())));
  const submit = (send: () => Promise<unknown>) => (event: FormEvent) => {
    event.preventDefault();
    run(send);
  };

  const current = state.data;
  const connected = current && (current.attached || current.running);
  return (
    <div className="settings-group" data-testid="helper-service" data-connected={current ? String(Boolean(connected)) : "loading"}>
      <p className="muted">{t("productServices.helper.about")}</p>
      {state.error && !current && <ErrorNote error={state.error} />}
      {!current && !state.error && <p className="muted">{t("forms.loading")}</p>}
      {current && connected && (
        <>
          <div className="setting-row">
            <div className="setting-text">
              <h3>{current.attached ? t("productServices.helper.attached") : t("productServices.helper.running")}</h3>
              {(current.url ?? current.address) && <p dir="ltr">{current.url ?? current.address}</p>}
            </div>
            <button type="button" className="button" disabled={action.busy} onClick={() => run(stopHelperService)}>
              {t("productServices.helper.stop")}
            </button>
          </div>
          <Credentials />
        </>
      )}
      {current && !connected && (
        <>
          <div className="setting-row">
            <div className="setting-text">
              <h3>{t("productServices.helper.find")}</h3>
              <p>{t("productServices.helper.findHint")}</p>
            </div>
            <button type="button" className="button" disabled={action.busy} onClick={discover}>
              {t("productServices.helper.discover")}
            </button>
          </div>
          {found && found.length === 0 && <p className="muted">{t("productServices.helper.noneFound")}</p>}
          {found && found.length > 0 && (
            <ul className="helper-found" data-testid="helper-found">
              {found.map((entry) => (
                <li key={entry}>
                  <span dir="ltr">{entry}</span>
                  <button type="button" className="button small" disabled={action.busy} onClick={() => run(() => attachHelperService(entry))} aria-label={t("productServices.helper.attachTo", { url: entry })}>
                    {t("productServices.helper.attach")}
                  </button>
                </li>
              ))}
            </ul>
          )}
          <form className="connection-folder helper-form" onSubmit={submit(() => attachHelperService(url.trim()))}>
            <Field label={t("productServices.helper.url")} value={url} onChange={setUrl} dir="ltr" testId="helper-url" />
            <button type="submit" className="button" disabled={action.busy || !url.trim()}>
              {t("productServices.helper.attach")}
            </button>
          </form>
          {current.installed && (
            <form className="connection-folder helper-form" onSubmit={submit(() => startHelperService(address.trim()))}>
              <Field label={t("productServices.helper.address")} value={address} onChange={setAddress} dir="ltr" testId="helper-address" />
              <button type="submit" className="button primary" disabled={action.busy}>
                {t("productServices.helper.start")}
              </button>
            </form>
          )}
        </>
      )}
      {current?.error && <ErrorNote error={current.error} />}
      <ErrorNote error={action.error ?? (current ? state.error : null)} />
    </div>
  );
}
