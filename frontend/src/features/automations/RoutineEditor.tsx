import { useState } from "react";
import { useTranslation } from "react-i18next";
import { createRoutine, getRoutine, updateRoutine, type Every, type Routine, type RoutineFields } from "../../api/automations";
import { useAction, useLoader } from "../../lib/useLoader";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { CancelSave, ErrorNote, Field, Labelled, SelectField, TextArea } from "../../ui/Form";
import { changedFields, routineProblem } from "./routineRules";

const WEEKDAYS = [0, 1, 2, 3, 4, 5, 6];
const NEW_ROUTINE: RoutineFields = { title: "", prompt: "", enabled: true, schedule: { every: "day", time: "09:00", weekday: 1 } };

export function weekdayName(day: number, language: string): string {
  // 2023-01-01 was a Sunday.
  return new Date(Date.UTC(2023, 0, 1 + day)).toLocaleDateString(language, { weekday: "long", timeZone: "UTC" });
}

function RoutineForm({ initial, onDone }: { initial: Routine | null; onDone: () => void }) {
  const { t, i18n } = useTranslation();
  const [fields, setFields] = useState<RoutineFields>(initial ?? NEW_ROUTINE);
  const action = useAction(t("forms.failed"));
  const schedule = fields.schedule;
  const setSchedule = (change: Partial<RoutineFields["schedule"]>) => setFields({ ...fields, schedule: { ...schedule, ...change } });

  const submit = async () => {
    const problem = routineProblem(fields);
    if (problem) return action.setError(t(`routines.problem.${problem}`));
    const clean = { ...fields, title: fields.title.trim(), prompt: fields.prompt.trim() };
    const done = await action.run(async () => {
      if (!initial) return createRoutine(clean);
      const changed = changedFields(initial, clean);
      if (Object.keys(changed).length > 0) await updateRoutine(initial.id, changed);
    });
    if (!done) return;
    sendWindowEvent(WINDOW_EVENTS.automationsChanged);
    onDone();
  };

  return (
    <div className="form-stack">
      <Field label={t("routines.name")} value={fields.title} onChange={(title) => setFields({ ...fields, title })} />
      <TextArea label={t("routines.prompt")} value={fields.prompt} onChange={(prompt) => setFields({ ...fields, prompt })} rows={4} />
      <div className="form-row">
        <SelectField label={t("routines.repeat")} value={schedule.every} onChange={(every) => setSchedule({ every: every as Every })}>
          <option value="hour">{t("routines.every.hour")}</option>
          <option value="day">{t("routines.every.day")}</option>
          <option value="week">{t("routines.every.week")}</option>
        </SelectField>
        {schedule.every === "week" && (
          <SelectField label={t("routines.weekday")} value={schedule.weekday} onChange={(weekday) => setSchedule({ weekday: Number(weekday) })}>
            {WEEKDAYS.map((day) => (
              <option key={day} value={day}>
                {weekdayName(day, i18n.language)}
              </option>
            ))}
          </SelectField>
        )}
        {schedule.every !== "hour" && (
          <Labelled label={t("routines.time")}>
            {(id) => <input id={id} className="input" type="time" value={schedule.time} onChange={(e) => setSchedule({ time: e.target.value })} />}
          </Labelled>
        )}
      </div>
      <ErrorNote error={action.error} />
      <CancelSave onCancel={onDone} onSave={() => void submit()} saveDisabled={action.busy} />
    </div>
  );
}

/** Creates a routine (no `routineId`) or changes one read afresh. */
export function RoutineEditor({ routineId, onDone }: { routineId: string | null; onDone: () => void }) {
  const { t } = useTranslation();
  const loaded = useLoader(() => (routineId ? getRoutine(routineId) : Promise.resolve(null)), routineId ?? "");
  const title = routineId ? t("routines.editTitle") : t("routines.newTitle");
  const ready = !routineId || loaded.data;
  return (
    <section className="settings-group" aria-label={title} data-testid="routine-editor">
      <h3 className="group-title">{title}</h3>
      <ErrorNote error={loaded.error} />
      {ready ? <RoutineForm initial={loaded.data} onDone={onDone} /> : !loaded.error && <p className="muted">{t("forms.loading")}</p>}
    </section>
  );
}
