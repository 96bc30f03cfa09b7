import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { openEventsSocket } from "../../ws/eventsSocket";
import { automationRun, TOAST_MS, type AutomationRun } from "./automationToast";

/** Listens on the events socket while the page runs and announces routine runs for 5 s. */
export function AutomationToast({ enabled, onOpenRun }: { enabled: boolean; onOpenRun: (run: AutomationRun) => void }) {
  const { t, i18n } = useTranslation();
  const [run, setRun] = useState<AutomationRun | null>(null);

  useEffect(() => {
    if (!enabled) return;
    return openEventsSocket((event) => {
      const started = automationRun(event.type, event.data, Date.now());
      if (!started) return;
      setRun(started);
      sendWindowEvent(WINDOW_EVENTS.automationsChanged);
    });
  }, [enabled]);

  useEffect(() => {
    if (!run) return;
    const timer = window.setTimeout(() => setRun(null), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [run]);

  if (!run) return null;
  const time = new Date(run.at).toLocaleTimeString(i18n.language, { hour: "2-digit", minute: "2-digit" });
  return (
    <div className="toast" role="status" data-testid="automation-toast">
      <strong>{t("automation.started")}</strong>
      <span className="toast-text" dir="auto">
        {run.title ?? t("automation.fallbackTitle")}
      </span>
      <span className="toast-time">{time}</span>
      {run.sessionId && (
        <button
          type="button"
          className="link-button"
          onClick={() => {
            onOpenRun(run);
            setRun(null);
          }}
        >
          {t("automation.open")}
        </button>
      )}
    </div>
  );
}
