import { useState } from "react";
import { useTranslation } from "react-i18next";
import { nativeWindowRequested, platform } from "../../shell/globals";
import { isDesktopMode } from "../../shell/pageApi";
import { runWindowAction, type WindowAction } from "../../shell/windowActions";
import { Icon, type IconName } from "../../ui/Icon";

export function windowControlsShown(): boolean {
  return isDesktopMode() || nativeWindowRequested();
}

const BUTTONS: { action: WindowAction; icon: IconName; label: string; className: string }[] = [
  { action: "minimize", icon: "minimize", label: "window.minimize", className: "tessaro-window-minimize" },
  { action: "maximize", icon: "maximize", label: "window.maximize", className: "tessaro-window-maximize" },
  { action: "close", icon: "close", label: "window.close", className: "tessaro-window-close" },
];

export function WindowControls() {
  const { t } = useTranslation();
  const [failed, setFailed] = useState(false);
  if (!windowControlsShown()) return null;

  const run = (action: WindowAction) => {
    setFailed(false);
    runWindowAction(action).catch(() => setFailed(true));
  };

  return (
    <div className="tessaro-window-controls" role="group" aria-label={t("window.controls")} data-platform={platform()}>
      {failed && (
        <span className="window-note" role="status">
          {t("window.unavailable")}
        </span>
      )}
      {BUTTONS.map((button) => (
        <button
          key={button.action}
          type="button"
          className={`window-button ${button.className}`}
          aria-label={t(button.label)}
          title={t(button.label)}
          onClick={() => run(button.action)}
        >
          <Icon name={button.icon} size={14} />
        </button>
      ))}
    </div>
  );
}
