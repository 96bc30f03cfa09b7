import { useTranslation } from "react-i18next";
import { getBoard } from "../../api/board";
import { isObject, listOf, text } from "../../api/json";
import { getTeamChat, getTeamJournal, getTeamSummary, postTeamChat } from "../../api/teams";
import { labelFor, type LabelFamily } from "../../i18n/labels";
import { PaneTextForm } from "./paneForms";
import { useResource } from "./useResource";

const nameOf = (value: unknown) => (isObject(value) ? (text(value.name) ?? text(value.role) ?? text(value.id) ?? "") : String(value ?? ""));

function Counts({ values, label, names }: { values: Record<string, unknown>; label: string; names: LabelFamily }) {
  const { t, i18n } = useTranslation();
  const shown = Object.entries(values).filter(([, v]) => typeof v === "number" || typeof v === "string");
  if (shown.length === 0) return null;
  const number = new Intl.NumberFormat(i18n.language);
  return (
    <dl className="pane-counts" aria-label={label}>
      {shown.map(([key, value]) => (
        <div key={key}>
          <dt>{labelFor(t, names, key)}</dt>
          <dd>{typeof value === "number" ? number.format(value) : String(value)}</dd>
        </div>
      ))}
    </dl>
  );
}

// A lead without a name of its own is listed under the word for its role.
const leadName = (lead: unknown, role: string) => {
  const name = nameOf(lead);
  return !name || name.toLowerCase() === "lead" ? role : name;
};

function TeamChat({ sessionId, teamId }: { sessionId: string; teamId: string }) {
  const { t } = useTranslation();
  const chat = useResource(`${sessionId}:${teamId}`, () => getTeamChat(teamId, sessionId));
  const messages = chat.data ? listOf(chat.data, "messages").filter(isObject) : [];
  const send = (message: string) => void postTeamChat(teamId, message, sessionId).finally(chat.reload);
  return (
    <section className="pane-section" aria-label={t("panes.team.chat")}>
      <h3>{t("panes.team.chat")}</h3>
      <ul className="pane-list comments">
        {messages.map((m, i) => (
          <li key={i} dir="auto">
            <strong>{text(m.from) ?? text(m.author) ?? ""}</strong> {text(m.text) ?? ""}
          </li>
        ))}
      </ul>
      <PaneTextForm label={t("panes.team.message")} submitLabel={t("panes.board.send")} onSend={send} />
    </section>
  );
}

export function TeamPane({ sessionId, teamIds }: { sessionId: string; teamIds: string[] }) {
  const { t } = useTranslation();
  // A team created in this conversation, else the one the board names.
  const board = useResource(teamIds.length > 0 ? null : sessionId, () => getBoard(sessionId));
  const teamId = teamIds.at(-1) ?? board.data?.teamId ?? null;
  const summary = useResource(teamId ? `${sessionId}:${teamId}` : null, () => getTeamSummary(sessionId, teamId ?? ""));
  const journal = useResource(sessionId, () => getTeamJournal(sessionId));
  return (
    <div data-testid="team">
      {!teamId ? (
        <p className="pane-muted">{t("panes.team.none")}</p>
      ) : summary.error ? (
        <p className="pane-muted" data-testid="team-unavailable">{t("panes.team.unavailable")}</p>
      ) : summary.data ? (
        <>
          <ul className="pane-list" aria-label={t("panes.tabs.team")}>
            <li data-testid="team-lead">
              <strong dir="auto">{leadName(summary.data.lead, t("panes.team.lead"))}</strong>
              <span className="pane-muted"> · {t("panes.team.leadRole")}</span>
            </li>
            {summary.data.workers.map((worker, i) => (
              <li key={i}>
                <span dir="auto">{nameOf(worker)}</span>
                {isObject(worker) && text(worker.status) ? (
                  <span className="pane-muted"> · {labelFor(t, "workerStatus", text(worker.status) ?? "")}</span>
                ) : null}
              </li>
            ))}
          </ul>
          <Counts values={summary.data.counts} label={t("panes.team.counts")} names="boardState" />
          <Counts values={summary.data.totals} label={t("panes.team.totals")} names="teamTotal" />
          <TeamChat sessionId={sessionId} teamId={teamId} />
        </>
      ) : (
        <p className="pane-muted">{t("panes.loading")}</p>
      )}
      <section className="pane-section" aria-label={t("panes.team.journal")}>
        <h3>{t("panes.team.journal")}</h3>
        {(journal.data ?? []).length === 0 ? (
          <p className="pane-muted">{t("panes.team.noCases")}</p>
        ) : (
          <ul className="pane-list">
            {(journal.data ?? []).map((entry, i) => (
              <li key={i} dir="auto">
                {text(entry.title) ?? text(entry.summary) ?? text(entry.id) ?? ""}
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
