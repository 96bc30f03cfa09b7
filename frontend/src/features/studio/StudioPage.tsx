import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  getStudioState,
  openStudioOnServer,
  startStudio,
  STUDIO_UNAVAILABLE,
  stopStudioOnServer,
  type StudioState,
} from "../../api/studio";
import { STUDIO_INSTALL_PAGE } from "../../config";
import { invokeRequired } from "../../shell/invoke";
import { openExternal } from "../../shell/opener";
import { isDesktopMode } from "../../shell/pageApi";
import "../updates/updates.css";
import {
  STUDIO_POLL_MS,
  studioActions,
  studioCommand,
  studioErrorKey,
  studioFailure,
  studioStatusKey,
  studioStatusShown,
  type StudioFailure,
} from "./studioRules";

/** The tools page of the creation studio, whose window only the desktop app can show. */
export function StudioPage() {
  const { t } = useTranslation();
  if (isDesktopMode()) return <DesktopStudioPage />;
  return (
    <div className="settings-group studio-page" data-testid="studio" data-state="desktop-only">
      <h3>{t("studio.title")}</h3>
      <p className="muted section-unavailable">{t("studio.desktopOnly")}</p>
    </div>
  );
}

/** Starts, opens and stops the creation studio. */
function DesktopStudioPage() {
  const { t } = useTranslation();
  const [state, setState] = useState<StudioState | null>(null);
  const [readFailed, setReadFailed] = useState(false);
  const [actionError, setActionError] = useState<StudioFailure | null>(null);
  const [busy, setBusy] = useState(false);
  const live = useRef(true);
  const reading = useRef(false);

  const read = useCallback(async () => {
    if (reading.current) return;
    reading.current = true;
    try {
      const next = await getStudioState();
      if (!live.current) return;
      setState(next);
      setReadFailed(false);
    } catch {
      if (live.current) setReadFailed(true);
    } finally {
      reading.current = false;
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void Promise.resolve().then(read);
    const poll = window.setInterval(() => void read(), STUDIO_POLL_MS);
    return () => {
      live.current = false;
      window.clearInterval(poll);
    };
  }, [read]);

  const act = async (action: () => Promise<void>) => {
    setBusy(true);
    setActionError(null);
    try {
      await action();
    } catch (failure) {
      if (live.current) setActionError(studioFailure(failure));
    } finally {
      if (live.current) setBusy(false);
      void read();
    }
  };

  const start = () => act(startStudio);
  const open = () =>
    act(async () => {
      const url = await openStudioOnServer();
      await studioCommand(() => invokeRequired("open_creation_studio", { url }));
    });
  const stop = () =>
    act(async () => {
      await studioCommand(() => invokeRequired("close_creation_studio"));
      await stopStudioOnServer();
    });

  const actions = studioActions(state);
  const shown: StudioFailure | null = actionError ?? (state?.error ? { code: state.error } : readFailed ? { code: STUDIO_UNAVAILABLE } : null);

  return (
    <div className="settings-group studio-page" data-testid="studio" data-state={studioStatusKey(state).split(".")[1]}>
      <div className="setting-row">
        <div className="setting-text">
          <h3>{t("studio.title")}</h3>
          {studioStatusShown(state, shown !== null) && <p data-testid="studio-status">{t(studioStatusKey(state))}</p>}
          {shown && (
            <p className="form-error" role="alert" data-code={"code" in shown ? shown.code : undefined}>
              {"code" in shown ? t(studioErrorKey(shown.code)) : shown.text}
            </p>
          )}
        </div>
        {actions.install && (
          <button type="button" className="button" onClick={() => void openExternal(STUDIO_INSTALL_PAGE)}>
            {t("studio.install")}
          </button>
        )}
        {actions.start && (
          <button type="button" className="button primary" disabled={busy} onClick={() => void start()}>
            {t("studio.start")}
          </button>
        )}
        {actions.open && (
          <button type="button" className="button primary" disabled={busy} onClick={() => void open()}>
            {t("studio.open")}
          </button>
        )}
        {actions.stop && (
          <button type="button" className="button" disabled={busy} onClick={() => void stop()}>
            {t("studio.stop")}
          </button>
        )}
      </div>
    </div>
  );
}
