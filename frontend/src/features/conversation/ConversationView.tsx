import { useTranslation } from "react-i18next";
import type { JsonObject } from "../../api/json";
import type { SessionSummary } from "../../api/sessions";
import { Icon } from "../../ui/Icon";
import { providerMark } from "../../ui/providerMarks";
import { WelcomeExamples } from "../welcome/WelcomeExamples";
import { historyLines } from "./historyText";

export interface ConversationViewProps {
  session?: SessionSummary;
  messages: JsonObject[];
  agent: string;
  model?: string;
  modelLabels?: Record<string, string>;
  workspace: string | null;
  onChooseWorkspace: () => void;
}

export function ConversationView({ session, messages, agent, model, modelLabels, workspace, onChooseWorkspace }: ConversationViewProps) {
  const { t } = useTranslation();
  const lines = historyLines(messages);
  const mark = model ? providerMark(model) : undefined;
  const agentLabel = ["helpjob", "chat", "code"].includes(agent) ? t(`agents.${agent}`) : agent;

  return (
    <section className="conversation" data-testid="conversation" data-session-id={session?.session_id ?? ""}>
      {lines.length === 0 ? (
        <div className="conversation-empty">
          <h1>{session ? session.title || t("sessions.untitled") : t("conversation.welcomeTitle")}</h1>
          <p>{session ? t("conversation.emptyHistory") : t("conversation.welcomeText")}</p>
          {!session && <WelcomeExamples />}
        </div>
      ) : (
        <ol className="history" data-testid="history">
          {lines.map((line, index) => (
            <li key={index} className={`history-entry ${line.role}`}>
              {line.text}
            </li>
          ))}
        </ol>
      )}
      <div className="composer">
        <textarea className="composer-input" rows={3} placeholder={t("conversation.placeholder")} aria-label={t("conversation.placeholder")} />
        <div className="composer-bar">
          <span className="chip">
            <Icon name="chat" size={14} />
            {agentLabel}
          </span>
          <button type="button" className="chip chip-button" onClick={onChooseWorkspace} data-testid="workspace-button">
            <Icon name="folder" size={14} />
            <span dir="ltr">{workspace ? (workspace.split(/[\\/]/).filter(Boolean).pop() ?? workspace) : t("workspace.none")}</span>
          </button>
          <span className="chip muted">
            {mark && <img className={mark.monochrome ? "mark mono" : "mark"} src={mark.src} alt="" width={14} height={14} />}
            <span data-testid="current-model" data-model={model ?? ""}>
              {model ? (modelLabels?.[model] ?? model) : t("conversation.noModel")}
            </span>
          </span>
          <span className="spacer" />
          <button type="button" className="send-button" disabled aria-label={t("conversation.send")}>
            <Icon name="send" size={16} />
          </button>
        </div>
      </div>
    </section>
  );
}
