import { useTranslation } from "react-i18next";
import { Logo } from "../../ui/Logo";
import { WindowControls } from "../frame/WindowControls";

export function BootSplash() {
  const { t } = useTranslation();
  return (
    <div className="splash boot" data-testid="boot-splash">
      {/* The framework's own drag-region handling moves the window from this strip. */}
      <div className="titlebar-drag" data-brimly-drag-region="">
        <Logo size={16} />
        <span>{t("app.name")}</span>
        <span className="spacer" />
        <WindowControls />
      </div>
      <div className="splash-card">
        <Logo size={72} />
        <div className="boot-progress" aria-hidden="true">
          <span />
        </div>
        <p role="status">{t("boot.starting")}</p>
      </div>
    </div>
  );
}
