import { useState } from "react";
import { useTranslation } from "react-i18next";
import { AUDIT_LIMIT, getAudit, type AuditFilters } from "../../api/audit";
import { labelFor } from "../../i18n/labels";
import { useLoader } from "../../lib/useLoader";
import { useNames } from "../sessions/NamesContext";
import { ErrorNote, Field } from "../../ui/Form";
import "./audit.css";

/** The last events of the agent's activity log, filtered by session, connector or tool. */
export function AuditGroup() {
  const { t, i18n } = useTranslation();
  const { sessionTitle } = useNames();
  const [draft, setDraft] = useState<AuditFilters>({});
  const [filters, setFilters] = useState<AuditFilters>({});
  const events = useLoader(() => getAudit(filters), JSON.stringify(filters));
  const when = (at?: string) => {
    const date = at ? new Date(at) : null;
    return date && !Number.isNaN(date.getTime()) ? date.toLocaleString(i18n.language) : (at ?? "");
  };
  return (
    <div className="settings-group" data-testid="audit">
      <h3 className="group-title">{t("audit.title")}</h3>
      <p className="muted">{t("audit.hint", { count: AUDIT_LIMIT })}</p>
      <form
        className="form-row"
        onSubmit={(event) => {
          event.preventDefault();
          setFilters(draft);
        }}
      >
        <Field label={t("audit.session")} value={draft.session_id ?? ""} onChange={(session_id) => setDraft({ ...draft, session_id })} dir="ltr" />
        <Field label={t("audit.connector")} value={draft.connector ?? ""} onChange={(connector) => setDraft({ ...draft, connector })} dir="ltr" />
        <Field label={t("audit.tool")} value={draft.tool ?? ""} onChange={(tool) => setDraft({ ...draft, tool })} dir="ltr" />
        <button type="submit" className="button">
          {t("audit.apply")}
        </button>
      </form>
      <ErrorNote error={events.error} />
      {events.data && events.data.length === 0 && <p className="muted">{t("audit.none")}</p>}
      {events.data && events.data.length > 0 && (
        <ul className="plain-list audit-list">
          {events.data.map((event, index) => (
            <li key={`${event.at}:${index}`} className="audit-event">
              <span className="audit-time">{when(event.at)}</span>
              <span className="audit-kind" dir="auto">
                {event.kind ? labelFor(t, "auditKind", event.kind) : ""}
              </span>
              <span className="audit-summary" dir="auto">
                {[event.summary, event.tool, event.connector, event.session_id && sessionTitle(event.session_id)].filter(Boolean).join(" · ")}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
