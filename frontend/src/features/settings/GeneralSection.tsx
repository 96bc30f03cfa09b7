import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { appVersion, FALLBACK_VERSION, readSwitch, setSwitch } from "../../shell/commands";
import { isDesktopMode } from "../../shell/pageApi";
import { Switch } from "../../ui/Switch";
import { UpdateCheckRow } from "../updates/UpdateCheckRow";
import { UsageConsentRow } from "../usage/UsageConsentRow";

export function useAppVersion(): string {
  const [version, setVersion] = useState(FALLBACK_VERSION);
  useEffect(() => {
    let live = true;
    void appVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function useShellSwitch(getter: "get_autostart" | "get_keep_awake", setter: "set_autostart" | "set_keep_awake") {
  const [on, setOn] = useState(false);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    let live = true;
    void readSwitch(getter).then((value) => live && setOn(value));
    return () => {
      live = false;
    };
  }, [getter]);
  const toggle = (next: boolean) => {
    setBusy(true);
    void setSwitch(setter, next)
      .then(setOn)
      .finally(() => setBusy(false));
  };
  return { on, busy, toggle };
}

export function GeneralSection({ version }: { version: string }) {
  const { t } = useTranslation();
  const desktop = isDesktopMode();
  const autostart = useShellSwitch("get_autostart", "set_autostart");
  const keepAwake = useShellSwitch("get_keep_awake", "set_keep_awake");

  return (
    <div className="settings-group">
      <h3 className="group-title">{t("settings.general.title")}</h3>
      {desktop ? (
        <>
          <div className="setting-row">
            <div className="setting-text">
              <h3>{t("settings.general.launchAtLogin")}</h3>
              <p>{t("settings.general.launchAtLoginHint")}</p>
            </div>
            <Switch
              checked={autostart.on}
              disabled={autostart.busy}
              label={t("settings.general.launchAtLogin")}
              onChange={autostart.toggle}
              testId="autostart-switch"
            />
          </div>
          <div className="setting-row">
            <div className="setting-text">
              <h3>{t("settings.general.keepAwake")}</h3>
              <p>{t("settings.general.keepAwakeHint")}</p>
            </div>
            <Switch
              checked={keepAwake.on}
              disabled={keepAwake.busy}
              label={t("settings.general.keepAwake")}
              onChange={keepAwake.toggle}
              testId="keep-awake-switch"
            />
          </div>
        </>
      ) : (
        <p className="muted">{t("settings.general.desktopOnly")}</p>
      )}
      <div className="setting-row">
        <div className="setting-text">
          <h3>{t("settings.general.version")}</h3>
        </div>
        <span className="version-value" data-testid="app-version" dir="ltr">
          {version}
        </span>
      </div>
      {desktop && <UpdateCheckRow />}
      {desktop && <UsageConsentRow />}
    </div>
  );
}
