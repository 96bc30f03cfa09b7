import "./updates.css";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { recordUsage } from "../usage/usageReports";
import { checkForUpdate, installUpdate, updateErrorKey, type UpdateErrorKey, type UpdateRelease } from "./updateRules";

type CheckState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "found"; release: UpdateRelease }
  | { kind: "latest" }
  | { kind: "error"; key: UpdateErrorKey };

/** The manual update check of the general settings. */
export function UpdateCheckRow() {
  const { t } = useTranslation();
  const [state, setState] = useState<CheckState>({ kind: "idle" });
  const [installFailed, setInstallFailed] = useState(false);
  const running = useRef(false);

  const check = () => {
    if (running.current) return;
    running.current = true;
    setState({ kind: "checking" });
    setInstallFailed(false);
    checkForUpdate()
      .then(
        (release) => {
          recordUsage("update_check", { outcome: "success" });
          if (release) {
            setState({ kind: "found", release });
            sendWindowEvent(WINDOW_EVENTS.updateAvailable, release);
          } else {
            setState({ kind: "latest" });
          }
        },
        (error: unknown) => {
          recordUsage("update_check", { outcome: "failed" });
          setState({ kind: "error", key: updateErrorKey(error) });
        },
      )
      .finally(() => {
        running.current = false;
      });
  };

  const install = () => {
    setInstallFailed(false);
    installUpdate().catch(() => setInstallFailed(true));
  };

  return (
    <div className="setting-row" data-testid="update-check" data-state={state.kind}>
      <div className="setting-text">
        <h3>{t("updates.checkTitle")}</h3>
        {state.kind === "latest" && <p>{t("updates.latest")}</p>}
        {state.kind === "error" && (
          <p className="form-error" role="alert">
            {t(state.key)}
          </p>
        )}
        {installFailed && (
          <p className="form-error" role="alert">
            {t("updates.openFailed")}
          </p>
        )}
      </div>
      {state.kind === "found" ? (
        <button type="button" className="button primary" onClick={install}>
          {t("updates.viewVersion", { version: state.release.version })}
        </button>
      ) : (
        <button type="button" className="button" disabled={state.kind === "checking"} onClick={check}>
          {state.kind === "checking" ? t("updates.checking") : t("updates.check")}
        </button>
      )}
    </div>
  );
}
