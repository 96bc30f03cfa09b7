import { useTranslation } from "react-i18next";
import type { SessionSummary } from "../../api/sessions";
import { Icon } from "../../ui/Icon";
import { SessionList } from "../sessions/SessionList";

export interface NavRailProps {
  collapsed: boolean;
  sessions: SessionSummary[];
  currentSessionId?: string;
  onSelectSession: (session: SessionSummary) => void;
  onNewSession: () => void;
  onOpenSettings: () => void;
  onOpenTools: () => void;
  onOpenInbox: () => void;
  inboxOpen: boolean;
  onOpenAutomations: () => void;
  version: string;
  /** False while the agent server has not answered yet. */
  serverAnswering?: boolean;
}

export function NavRail(props: NavRailProps) {
  const { t } = useTranslation();
  if (props.collapsed) return null;
  return (
    <aside className="nav-rail" aria-label={t("nav.label")} data-testid="nav-rail">
      <button type="button" className="nav-primary" onClick={props.onNewSession}>
        <Icon name="plus" size={16} />
        <span>{t("nav.newSession")}</span>
      </button>
      <div className="nav-scroll">
        <SessionList
          sessions={props.sessions}
          currentId={props.currentSessionId}
          onSelect={props.onSelectSession}
          serverAnswering={props.serverAnswering}
        />
      </div>
      <div className="nav-footer">
        <button
          type="button"
          className={props.inboxOpen ? "nav-link active" : "nav-link"}
          onClick={props.onOpenInbox}
          aria-current={props.inboxOpen ? "page" : undefined}
          data-testid="open-inbox"
        >
          <Icon name="inbox" size={16} />
          <span>{t("inbox.nav")}</span>
        </button>
        <button type="button" className="nav-link" onClick={props.onOpenAutomations} data-testid="open-automations">
          <Icon name="refresh" size={16} />
          <span>{t("nav.routines")}</span>
        </button>
        <button type="button" className="nav-link" onClick={props.onOpenTools}>
          <Icon name="tools" size={16} />
          <span>{t("nav.tools")}</span>
        </button>
        <button type="button" className="nav-link" onClick={props.onOpenSettings} data-testid="open-settings">
          <Icon name="settings" size={16} />
          <span>{t("nav.settings")}</span>
        </button>
        <span className="nav-version" data-testid="nav-version">
          {props.version}
        </span>
      </div>
    </aside>
  );
}
