import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  getSandboxReadiness,
  getSandboxSettings,
  sandboxSetup,
  setSandboxSettings,
  type SandboxSettings,
  type SetupState,
  type SetupStep,
} from "../../api/sandbox";
import { useAction, useLoader } from "../../lib/useLoader";
import { labelFor } from "../../i18n/labels";
import { platform } from "../../shell/globals";
import { ErrorNote } from "../../ui/Form";
import { SwitchRow } from "../../ui/SettingRow";

export const SETUP_POLL_MS = 1000;

/** Follows the setup state, reading it again every second while a setup runs. */
function useSetupState(machineId?: string | null) {
  const [state, setState] = useState<SetupState | null>(null);
  const running = state?.state === "running";
  useEffect(() => {
    let live = true;
    let timer: number | undefined;
    const read = () =>
      sandboxSetup(null, machineId)
        .then((next) => live && setState(next))
        .catch(() => undefined);
    if (running) timer = window.setTimeout(() => void read(), SETUP_POLL_MS);
    else if (state === null) void read();
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [running, state, machineId]);
  return { state, setState };
}

function SettingsRows({ settings, machineId }: { settings: SandboxSettings; machineId?: string | null }) {
  const { t } = useTranslation();
  const [current, setCurrent] = useState(settings);
  const action = useAction(t("forms.failed"));
  const change = (next: SandboxSettings) => void action.run(async () => setCurrent(await setSandboxSettings(next, machineId)));
  return (
    <>
      <SwitchRow
        title={t("sandbox.enabled")}
        hint={t("sandbox.enabledHint")}
        checked={current.enabled}
        disabled={action.busy}
        onChange={(enabled) => change({ ...current, enabled })}
      />
      <SwitchRow
        title={t("sandbox.network")}
        hint={t("sandbox.networkHint")}
        checked={current.allow_network}
        disabled={action.busy || !current.enabled}
        onChange={(allow_network) => change({ ...current, allow_network })}
      />
      <ErrorNote error={action.error} />
    </>
  );
}

/** The sandbox commands run in: its settings, whether it is ready, and its setup. */
export function SandboxGroup({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const settings = useLoader(() => getSandboxSettings(machineId), machineId ?? "");
  const readiness = useLoader(() => getSandboxReadiness(machineId), machineId ?? "");
  const setup = useSetupState(machineId);
  const action = useAction(t("forms.failed"));
  const step = (which: SetupStep) =>
    void action.run(async () => {
      setup.setState(await sandboxSetup(which, machineId));
      if (which !== "setup") readiness.reload();
    });
  const state = setup.state;
  const running = state?.state === "running";
  const reloadReadiness = readiness.reload;
  // A setup that ended may have changed what is ready.
  useEffect(() => {
    if (state && state.state !== "running") reloadReadiness();
  }, [state, reloadReadiness]);

  return (
    <div className="settings-group" data-testid="sandbox">
      <h3 className="group-title">{t("sandbox.title")}</h3>
      <ErrorNote error={settings.error ?? readiness.error} />
      {settings.data && <SettingsRows key={JSON.stringify(settings.data)} settings={settings.data} machineId={machineId} />}
      <div className="setting-row" data-testid="sandbox-readiness">
        <div className="setting-text">
          <h3>{readiness.data?.ready ? t("sandbox.ready", { provider: readiness.data.provider ?? t("sandbox.defaultProvider") }) : t("sandbox.notReady")}</h3>
          {readiness.data && !readiness.data.ready && (
            <p>{readiness.data.reason ?? (readiness.data.missing.length > 0 ? t("sandbox.missing", { list: readiness.data.missing.map((key) => labelFor(t, "sandboxRequirement", key)).join(", ") }) : "")}</p>
          )}
          {state && state.state !== "idle" && (
            <p role="status" data-setup-state={state.state}>
              {t(`sandbox.setup.${state.state}`)}
              {running && state.progress !== undefined ? ` ${Math.round(state.progress)}%` : ""}
              {state.message ? ` — ${state.message}` : ""}
            </p>
          )}
          {state?.error && <p className="form-error">{state.error}</p>}
          <ErrorNote error={action.error} />
        </div>
        <div className="form-actions">
          {running ? (
            <button type="button" className="button" disabled={action.busy} onClick={() => step("setup/cancel")}>
              {t("sandbox.cancel")}
            </button>
          ) : (
            <button type="button" className="button" disabled={action.busy || readiness.data?.ready === true} onClick={() => step("setup")}>
              {t("sandbox.setUp")}
            </button>
          )}
        </div>
      </div>
      {platform() === "windows" && (
        <div className="setting-row" data-testid="sandbox-windows">
          <div className="setting-text">
            <h3>{t("sandbox.windows")}</h3>
            <p>{t("sandbox.windowsHint")}</p>
          </div>
          <div className="form-actions">
            <button type="button" className="button" disabled={action.busy || running} onClick={() => step("windows/setup")}>
              {t("sandbox.windowsSetUp")}
            </button>
            <button type="button" className="button" disabled={action.busy || running} onClick={() => step("windows/remove")}>
              {t("sandbox.windowsRemove")}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
