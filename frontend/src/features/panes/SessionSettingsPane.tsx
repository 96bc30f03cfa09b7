import { useState } from "react";
import { useTranslation } from "react-i18next";
import { isObject, listOf, text, type JsonObject } from "../../api/json";
import { getModelSettings, getProjectMenu, saveModelSettings, setBinding, setProjectName, type ModelSettings } from "../../api/sessionProject";
import { getAttendance, setAttendance, type Attendance } from "../../api/conversation";
import { Segmented } from "../../ui/Segmented";
import { labelFor } from "../../i18n/labels";
import { useFailedFlag } from "../../lib/useFailedFlag";
import { saveFailure } from "../../api/request";
import { PaneSelect, PaneTextForm } from "./paneForms";
import { useResource } from "./useResource";

// The session's project is of this kind unless the menu names its own.
const PROJECT_KIND = "project";

function ModelSettings({ sessionId, model }: { sessionId: string; model?: string }) {
  const { t } = useTranslation();
  const key = `${sessionId}:${model ?? ""}`;
  const settings = useResource(key, () => getModelSettings(sessionId, model));
  // Changes belong to the session and model they were made for.
  const [edited, setEdited] = useState<{ key: string; edits: ModelSettings }>({ key, edits: {} });
  const edits = edited.key === key ? edited.edits : {};
  const setEdit = (name: string, value: string | number | boolean) => setEdited({ key, edits: { ...edits, [name]: value } });
  const [state, setState] = useState<"idle" | "saved" | "failed">("idle");
  const values: ModelSettings = { ...(settings.data ?? {}), ...edits };
  const fields = Object.entries(values);
  const save = () =>
    void saveModelSettings(sessionId, values)
      .then((reply) => setState(saveFailure(reply, "") === null ? "saved" : "failed"))
      .catch(() => setState("failed"));
  return (
    <section className="pane-section" aria-label={t("panes.settings.model")}>
      <h3>{t("panes.settings.model")}</h3>
      {fields.length === 0 && <p className="pane-muted">{settings.error ? t("panes.failed") : t("panes.settings.noModelSettings")}</p>}
      {fields.map(([name, value]) => (
        <label key={name} className="pane-field">
          <span>{labelFor(t, "modelSetting", name)}</span>
          {typeof value === "boolean" ? (
            <input type="checkbox" checked={value} onChange={(e) => setEdit(name, e.target.checked)} />
          ) : (
            <input
              className="request-input"
              type={typeof value === "number" ? "number" : "text"}
              value={String(value)}
              onChange={(e) => setEdit(name, typeof value === "number" ? Number(e.target.value) : e.target.value)}
            />
          )}
        </label>
      ))}
      {fields.length > 0 && (
        <div className="pane-row">
          <button type="button" className="button small" onClick={save}>
            {t("panes.save")}
          </button>
          {state === "saved" && <span className="pane-muted" role="status">{t("panes.saved")}</span>}
          {state === "failed" && <span className="pane-error" role="alert">{t("panes.failed")}</span>}
        </div>
      )}
    </section>
  );
}

function Project({ sessionId }: { sessionId: string }) {
  const { t } = useTranslation();
  const menu = useResource(sessionId, () => getProjectMenu(sessionId, PROJECT_KIND));
  const { failed, track } = useFailedFlag();
  const kind = (menu.data && text(menu.data.kind)) || PROJECT_KIND;
  const choices = [...listOf(menu.data, "items"), ...listOf(menu.data, "projects")].flatMap((v) =>
    typeof v === "string" ? [v] : isObject(v) && typeof v.name === "string" ? [v.name] : [],
  );
  const current = menu.data ? (text(menu.data.current) ?? text(menu.data.name) ?? "") : "";
  const act = (request: Promise<JsonObject>) => track(request, menu.reload);
  return (
    <section className="pane-section" aria-label={t("panes.settings.project")}>
      <h3>{t("panes.settings.project")}</h3>
      {current && <p className="pane-text" dir="auto">{t("panes.settings.current", { name: current })}</p>}
      {choices.length > 0 && (
        <PaneSelect
          label={t("panes.settings.bind")}
          value={current}
          choices={choices}
          missingLabel={current || "—"}
          onChange={(choice) => act(setBinding(sessionId, kind, choice))}
        />
      )}
      <PaneTextForm label={t("panes.settings.rename")} submitLabel={t("panes.save")} onSend={(name) => act(setProjectName(sessionId, kind, name))} />
      {failed && <p className="pane-error" role="alert">{t("panes.failed")}</p>}
    </section>
  );
}

const ATTENDANCE: Attendance[] = ["attended", "inbox", "auto"];

/** Whether requests wait in the conversation, go to the inbox, or are decided automatically. */
function AttendanceChoice({ sessionId }: { sessionId: string }) {
  const { t } = useTranslation();
  const current = useResource(sessionId, () => getAttendance(sessionId));
  const { failed, track } = useFailedFlag();
  const choose = (attendance: Attendance) => track(setAttendance(sessionId, attendance), current.reload);
  return (
    <section className="pane-section" aria-label={t("panes.settings.attendance")}>
      <h3>{t("panes.settings.attendance")}</h3>
      <Segmented
        label={t("panes.settings.attendance")}
        value={current.data ?? "attended"}
        onChange={choose}
        options={ATTENDANCE.map((value) => ({ value, label: t(`panes.settings.attendanceModes.${value}`) }))}
        testId="attendance"
      />
      {failed && <p className="pane-error" role="alert">{t("panes.failed")}</p>}
    </section>
  );
}

export function SessionSettingsPane({ sessionId, model }: { sessionId: string; model?: string }) {
  return (
    <div data-testid="session-settings">
      <AttendanceChoice sessionId={sessionId} />
      <ModelSettings sessionId={sessionId} model={model} />
      <Project sessionId={sessionId} />
    </div>
  );
}
