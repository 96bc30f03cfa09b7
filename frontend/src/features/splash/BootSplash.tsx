import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Logo } from "../../ui/Logo";
import { WindowControls } from "../frame/WindowControls";

// After this long the splash says that it is the agent server we are waiting for.
const SLOW_START_MS = 3000;

export function BootSplash() {
  const { t } = useTranslation();
  const [slow, setSlow] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setSlow(true), SLOW_START_MS);
    return () => window.clearTimeout(timer);
  }, []);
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
        <p role="status">{slow ? t("boot.waiting") : t("boot.starting")}</p>
      </div>
    </div>
  );
}
