import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deleteRoutine, listRoutines, markRoutineSeen, runRoutine, updateRoutine, type Routine } from "../../api/automations";
import { text } from "../../api/json";
import { labelFor } from "../../i18n/labels";
import { useAction, useLoader } from "../../lib/useLoader";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { ConfirmButton, ErrorNote } from "../../ui/Form";
import { LoadedList } from "../../ui/LoadedList";
import { Switch } from "../../ui/Switch";
import "../../ui/form.css";
import "./automations.css";
import { RoutineEditor, weekdayName } from "./RoutineEditor";
import { watchRun } from "./routineRules";

export interface RunToWatch {
  sessionId: string;
  title: string;
}

function scheduleText(routine: Routine, t: (key: string, values?: Record<string, string>) => string, language: string): string {
  const { every, time, weekday } = routine.schedule;
  if (every === "hour") return t("routines.summary.hour");
  if (every === "day") return t("routines.summary.day", { time });
  return t("routines.summary.week", { day: weekdayName(weekday, language), time });
}

function RoutineItem({ routine, onEdit, onWatch }: { routine: Routine; onEdit: () => void; onWatch: (run: RunToWatch) => void }) {
  const { t, i18n } = useTranslation();
  const action = useAction(t("forms.failed"));
  const change = (send: () => Promise<unknown>) =>
    void action.run(send).then((done) => done && sendWindowEvent(WINDOW_EVENTS.automationsChanged));

  const runNow = () =>
    void action.run(async () => {
      const reply = await runRoutine(routine.id);
      if (reply.ok === false) throw new Error(text(reply.error) || t("routines.runFailed"));
      sendWindowEvent(WINDOW_EVENTS.automationsChanged);
      const sessionId = text(reply.session_id);
      const runId = text(reply.run_id) ?? (typeof reply.run_id === "number" ? String(reply.run_id) : undefined);
      if (!sessionId) return;
      if (runId) watchRun(sessionId, routine.id, runId);
      onWatch({ sessionId, title: routine.title });
    });

  return (
    <li className="routine-item" data-routine-id={routine.id}>
      <div className="setting-text">
        <h3 dir="auto">
          {routine.title}
          {routine.unseen && <span className="tag unseen">{t("routines.new")}</span>}
        </h3>
        <p>{scheduleText(routine, t, i18n.language)}</p>
        {routine.last_run?.status && <p>{t("routines.lastRun", { status: labelFor(t, "routineStatus", routine.last_run.status) })}</p>}
        <ErrorNote error={action.error} />
      </div>
      <div className="form-actions">
        <Switch
          checked={routine.enabled}
          disabled={action.busy}
          label={t("routines.enabled", { name: routine.title })}
          onChange={(enabled) => change(() => updateRoutine(routine.id, { enabled }))}
        />
        {routine.unseen && (
          <button type="button" className="button small" disabled={action.busy} onClick={() => change(() => markRoutineSeen(routine.id))}>
            {t("routines.markSeen")}
          </button>
        )}
        <button type="button" className="button small" disabled={action.busy} onClick={runNow} aria-label={t("routines.runNamed", { name: routine.title })}>
          {t("routines.run")}
        </button>
        <button type="button" className="button small" onClick={onEdit} aria-label={t("routines.editNamed", { name: routine.title })}>
          {t("forms.edit")}
        </button>
        <ConfirmButton
          question={t("routines.confirmDelete", { name: routine.title })}
          disabled={action.busy}
          onConfirm={() => change(() => deleteRoutine(routine.id))}
        />
      </div>
    </li>
  );
}

/** The routines: prompts the agent runs on a schedule, and their runs. */
export function AutomationsView({ onWatchRun }: { onWatchRun: (run: RunToWatch) => void }) {
  const { t } = useTranslation();
  const list = useLoader(listRoutines, "", WINDOW_EVENTS.automationsChanged);
  const [editing, setEditing] = useState<{ id: string | null } | null>(null);
  return (
    <div className="automations" data-testid="automations">
      <div className="automations-inner">
        <h1 className="view-heading">{t("routines.title")}</h1>
        {editing && <RoutineEditor key={editing.id ?? "new"} routineId={editing.id} onDone={() => setEditing(null)} />}
        <div className="settings-group" data-testid="routine-list">
          <ErrorNote error={list.error} />
          <LoadedList items={list.data} failed={list.error !== null} none={t("routines.none")}>
            {(routine) => <RoutineItem key={routine.id} routine={routine} onEdit={() => setEditing({ id: routine.id })} onWatch={onWatchRun} />}
          </LoadedList>
          <div className="form-row">
            <button type="button" className="button primary" onClick={() => setEditing({ id: null })}>
              {t("routines.newRoutine")}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
