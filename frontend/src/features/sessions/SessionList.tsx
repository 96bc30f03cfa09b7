import { useTranslation } from "react-i18next";
import type { SessionSummary } from "../../api/sessions";
import { Icon } from "../../ui/Icon";
import { groupByMachine } from "./sessionList";

export interface SessionListProps {
  sessions: SessionSummary[];
  currentId?: string;
  onSelect: (session: SessionSummary) => void;
  /** False while the agent server has not answered: an empty list then says why. */
  serverAnswering?: boolean;
}

function workspaceName(path: string | null | undefined): string | undefined {
  if (!path) return undefined;
  const parts = path.split(/[\\/]/).filter(Boolean);
  return parts[parts.length - 1];
}

export function SessionList({ sessions, currentId, onSelect, serverAnswering = true }: SessionListProps) {
  const { t } = useTranslation();
  const groups = groupByMachine(sessions, t("sessions.thisComputer"));
  const nothing = groups.every((g) => g.sessions.length === 0);

  return (
    <nav className="session-list" aria-label={t("nav.sessions")} data-testid="session-list">
      {groups.map((group) => (
        <section
          key={group.machine ?? "local"}
          className={group.offline ? "machine-group offline" : "machine-group"}
          data-machine={group.machine ?? "local"}
        >
          <h2 className="machine-heading">
            <Icon name={group.machine?.startsWith("cloud:") ? "cloud" : "computer"} size={14} />
            <span className="machine-name">{group.name}</span>
            {group.offline && (
              <span className="offline-mark" data-testid="offline-mark">
                {t("sessions.offline")}
              </span>
            )}
          </h2>
          <ul>
            {group.sessions.map((session) => (
              <li key={session.session_id}>
                <button
                  type="button"
                  className={session.session_id === currentId ? "session-item active" : "session-item"}
                  aria-current={session.session_id === currentId ? "page" : undefined}
                  data-session-id={session.session_id}
                  onClick={() => onSelect(session)}
                >
                  <span className="session-title">{session.title || t("sessions.untitled")}</span>
                  {workspaceName(session.workspace) && <span className="session-meta">{workspaceName(session.workspace)}</span>}
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
      {nothing && <p className="session-empty">{serverAnswering ? t("sessions.empty") : t("sessions.serverNotAnswering")}</p>}
    </nav>
  );
}
