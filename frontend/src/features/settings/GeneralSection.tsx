import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { readSwitch, setSwitch } from "../../shell/commands";
import { isDesktopMode } from "../../shell/pageApi";
import { SettingRow, SwitchRow } from "../../ui/SettingRow";
import { UpdateCheckRow } from "../updates/UpdateCheckRow";
import { UsageConsentRow } from "../usage/UsageConsentRow";

function useShellSwitch(getter: "get_autostart" | "get_keep_awake", setter: "set_autostart" | "set_keep_awake") {
  const [on, setOn] = useState(false);
  // Until the first read answers the switch stays disabled, so a late read cannot undo a toggle.
  const [read, setRead] = useState(false);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    let live = true;
    void readSwitch(getter).then((value) => {
      if (!live) return;
      setOn(value);
      setRead(true);
    });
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
  return { on, busy: busy || !read, toggle };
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
          <SwitchRow
            title={t("settings.general.launchAtLogin")}
            hint={t("settings.general.launchAtLoginHint")}
            checked={autostart.on}
            disabled={autostart.busy}
            onChange={autostart.toggle}
            testId="autostart-switch"
          />
          <SwitchRow
            title={t("settings.general.keepAwake")}
            hint={t("settings.general.keepAwakeHint")}
            checked={keepAwake.on}
            disabled={keepAwake.busy}
            onChange={keepAwake.toggle}
            testId="keep-awake-switch"
          />
        </>
      ) : (
        <p className="muted">{t("settings.general.desktopOnly")}</p>
      )}
      <SettingRow title={t("settings.general.version")}>
        <span className="version-value" data-testid="app-version" dir="ltr">
          {version}
        </span>
      </SettingRow>
      {desktop && <UpdateCheckRow />}
      {desktop && <UsageConsentRow />}
    </div>
  );
}
