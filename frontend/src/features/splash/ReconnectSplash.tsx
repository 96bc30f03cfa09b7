import { useTranslation } from "react-i18next";
import { Logo } from "../../ui/Logo";
import { WindowControls } from "../frame/WindowControls";

export function ReconnectSplash() {
  const { t } = useTranslation();
  return (
    <div className="splash" data-testid="unauthorized-gate">
      {/* Still movable by the framework's drag-region handling while nothing else works. */}
      <div className="splash-bar" data-brimly-drag-region="">
        <WindowControls />
      </div>
      <div className="splash-card">
        <Logo size={64} />
        <h1>{t("splash.title")}</h1>
        <p>{t("splash.text")}</p>
        <button type="button" className="button primary" onClick={() => window.location.reload()}>
          {t("splash.reload")}
        </button>
      </div>
    </div>
  );
}
