import "./updates.css";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { isDesktopMode } from "../../shell/pageApi";
import {
  CHECK_INTERVAL_MS,
  checkForUpdate,
  FIRST_CHECK_DELAY_MS,
  installUpdate,
  releaseFromEvent,
  type UpdateRelease,
} from "./updateRules";

function DesktopUpdateBanner() {
  const { t } = useTranslation();
  const [release, setRelease] = useState<UpdateRelease | null>(null);
  const [installing, setInstalling] = useState(false);
  const [failed, setFailed] = useState(false);
  const dismissed = useRef<string | null>(null);

  useEffect(() => {
    let live = true;
    const check = () =>
      void checkForUpdate().then(
        (found) => {
          if (live && found && found.version !== dismissed.current) setRelease(found);
        },
        () => undefined,
      );
    const first = window.setTimeout(check, FIRST_CHECK_DELAY_MS);
    const every = window.setInterval(check, CHECK_INTERVAL_MS);
    return () => {
      live = false;
      window.clearTimeout(first);
      window.clearInterval(every);
    };
  }, []);

  // An announced release is offered even when it was dismissed before.
  useWindowEvent(WINDOW_EVENTS.updateAvailable, (detail) => {
    const announced = releaseFromEvent(detail);
    if (announced) setRelease(announced);
  });

  if (!release) return null;

  const install = () => {
    setInstalling(true);
    setFailed(false);
    installUpdate()
      .catch(() => setFailed(true))
      .finally(() => setInstalling(false));
  };
  const later = () => {
    dismissed.current = release.version;
    setRelease(null);
    setFailed(false);
  };

  return (
    <aside className="update-banner" data-testid="update-banner" role="status">
      <div className="update-banner-text">
        <strong>{t("updates.available")}</strong>
        <p>{t("updates.versionAvailable", { version: release.version })}</p>
        {release.notes !== "" && (
          <div className="update-notes">
            <h4>{t("updates.whatsNew")}</h4>
            <p>{release.notes}</p>
          </div>
        )}
        {failed && (
          <p className="form-error" role="alert">
            {t("updates.openFailed")}
          </p>
        )}
      </div>
      <div className="update-banner-actions">
        <button type="button" className="button" onClick={later}>
          {t("updates.later")}
        </button>
        <button type="button" className="button primary" disabled={installing} onClick={install}>
          {installing ? t("updates.opening") : t("updates.view")}
        </button>
      </div>
    </aside>
  );
}

export function UpdateBanner() {
  return isDesktopMode() ? <DesktopUpdateBanner /> : null;
}
