import { useState } from "react";
import { useTranslation } from "react-i18next";
import { getConnections, installConnection, startConnection, stopConnection } from "../../api/localConnections";
import { chooseFolder } from "../../shell/commands";
import { useAction, useLoader } from "../../lib/useLoader";
import { ErrorNote, Field } from "../../ui/Form";
import "./connection.css";
import { connectionPhase, readConnectionState, type ConnectionMode } from "./connectionRules";

/** One tools page of the agent server's connection: install it, start it in this page's mode, stop it. */
export function ConnectionPage({ mode }: { mode: ConnectionMode }) {
  const { t } = useTranslation();
  const state = useLoader(async () => readConnectionState(await getConnections()), "connections");
  const action = useAction(t("forms.failed"));
  const [address, setAddress] = useState("");
  const [directory, setDirectory] = useState("");
  const run = (send: () => Promise<unknown>) => void action.run(send).then(state.reload);
  const choose = () =>
    void chooseFolder().then((folder) => {
      if (folder) setDirectory(folder);
    });

  const current = state.data;
  const phase = current ? connectionPhase(current, mode) : null;
  return (
    <div className="settings-group" data-testid="connection" data-mode={mode} data-phase={phase ?? "loading"}>
      <p className="muted">{t(`productServices.connection.about.${mode}`)}</p>
      {state.error && !current && <ErrorNote error={state.error} />}
      {!current && !state.error && <p className="muted">{t("forms.loading")}</p>}
      {phase === "not-installed" && (
        <div className="setting-row">
          <div className="setting-text">
            <h3>{t("productServices.connection.notInstalled")}</h3>
          </div>
          <button type="button" className="button primary" disabled={action.busy} onClick={() => run(installConnection)}>
            {action.busy ? t("productServices.connection.installing") : t("productServices.connection.install")}
          </button>
        </div>
      )}
      {phase === "stopped" && (
        <form
          className="connection-form"
          onSubmit={(event) => {
            event.preventDefault();
            run(() => startConnection(mode, address.trim(), directory.trim()));
          }}
        >
          <Field label={t("productServices.connection.address")} value={address} onChange={setAddress} dir="ltr" testId="connection-address" />
          <div className="connection-folder">
            <Field label={t("productServices.connection.directory")} value={directory} onChange={setDirectory} dir="ltr" testId="connection-directory" />
            <button type="button" className="button" onClick={choose}>
              {t("productServices.connection.choose")}
            </button>
          </div>
          <div className="setting-row">
            <button type="submit" className="button primary" disabled={action.busy}>
              {t("productServices.connection.start")}
            </button>
          </div>
        </form>
      )}
      {(phase === "running" || phase === "other-mode") && current && (
        <div className="setting-row">
          <div className="setting-text">
            <h3>
              {phase === "running"
                ? t("productServices.connection.running")
                : t("productServices.connection.otherMode", { mode: t([`tools.${current.mode ?? ""}`, "productServices.connection.unknownMode"]) })}
            </h3>
            {current.address && (
              <p>
                {t("productServices.connection.address")}: <span dir="ltr">{current.address}</span>
              </p>
            )}
            {current.directory && (
              <p>
                {t("productServices.connection.directory")}: <span dir="ltr">{current.directory}</span>
              </p>
            )}
          </div>
          <button type="button" className="button" disabled={action.busy} onClick={() => run(stopConnection)}>
            {t("productServices.connection.stop")}
          </button>
        </div>
      )}
      {current?.error && <ErrorNote error={current.error} />}
      <ErrorNote error={action.error ?? (current ? state.error : null)} />
    </div>
  );
}
