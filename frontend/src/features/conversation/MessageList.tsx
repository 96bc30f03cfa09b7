import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { ApprovalDecision } from "../../ws/clientMessages";
import { ApprovalCard } from "./ApprovalCard";
import { QuestionCard, ToolCard, useConvText } from "./Cards";
import { MemoryCard } from "./MemoryCard";
import { MessageTime } from "./MessageTime";
import { RequestCard, type RequestAnswer } from "./RequestCard";
import type { Entry } from "./entries";
import { FormattedText } from "../../ui/FormattedText";

export interface EntryHandlers {
  onDecide: (entryId: number, decision: ApprovalDecision) => void;
  onRequest: (entryId: number, answer: RequestAnswer) => void;
  /** The page's approval mode, offered when a plan is approved. */
  mode?: string;
  onQuestion: (entryId: number, answer: string | null) => void;
  onRetry: () => void;
  onAllowAnyway: (entryId: number) => void;
}

function Reasoning({ text, open }: { text: string; open?: boolean }) {
  const { t } = useTranslation();
  return (
    <details className="reasoning" open={open}>
      <summary>{t("conv.reasoning")}</summary>
      <FormattedText text={text} className="reasoning-text" />
    </details>
  );
}

function EntryView({ entry, handlers, canRetry }: { entry: Entry; handlers: EntryHandlers; canRetry: boolean }) {
  const { t } = useTranslation();
  const say = useConvText();
  switch (entry.kind) {
    case "user":
      return (
        <div className="history-entry user" data-testid="user-message" dir="auto">
          {entry.images.length > 0 && (
            <div className="message-images">
              {entry.images.map((src, index) => (
                <img key={index} src={src} alt="" />
              ))}
            </div>
          )}
          {entry.text}
          {entry.files.length > 0 && (
            <div className="message-files">
              {entry.files.map((name, index) => (
                <span key={index} className="tag" dir="auto">
                  {name}
                </span>
              ))}
            </div>
          )}
          <MessageTime ts={entry.ts} />
        </div>
      );
    case "connector":
      return (
        <div className="history-entry connector" dir="auto">
          <span className="connector-name">{entry.connector}</span>
          {entry.text}
        </div>
      );
    case "assistant":
      return (
        <div className="history-entry assistant" data-testid="assistant-message">
          {entry.reasoning && <Reasoning text={entry.reasoning} />}
          {entry.text && <FormattedText text={entry.text} />}
          <MessageTime ts={entry.ts} />
        </div>
      );
    case "tool":
      return <ToolCard entry={entry} onAllowAnyway={() => handlers.onAllowAnyway(entry.id)} />;
    case "approval":
      return <ApprovalCard entry={entry} onDecide={(decision) => handlers.onDecide(entry.id, decision)} />;
    case "request":
      return <RequestCard entry={entry} mode={handlers.mode} onAnswer={(answer) => handlers.onRequest(entry.id, answer)} />;
    case "question":
      return <QuestionCard entry={entry} onAnswer={(answer) => handlers.onQuestion(entry.id, answer)} />;
    case "memory":
      return <MemoryCard entry={entry} />;
    case "team":
      return <div className="notice-line">{t("conv.teamCreated", { count: entry.workers })}</div>;
    case "notice":
      return (
        <div className={`notice-line ${entry.tone}`} data-testid="notice" role={entry.tone === "error" ? "alert" : undefined}>
          {entry.lines.map((line, index) => (
            <span key={index} className="notice-text">
              {say(line)}
            </span>
          ))}
          {entry.retry && canRetry && (
            <button type="button" className="link-button" onClick={handlers.onRetry}>
              {t("conv.retry")}
            </button>
          )}
        </div>
      );
  }
}

export interface MessageListProps {
  entries: readonly Entry[];
  streamText: string;
  streamReasoning: string;
  running: boolean;
  handlers: EntryHandlers;
}

function awaitsUser(entry: Entry | undefined): boolean {
  if (entry?.kind === "approval") return entry.decision === undefined;
  if (entry?.kind === "request" || entry?.kind === "question") return entry.answered === undefined;
  return false;
}

export function MessageList({ entries, streamText, streamReasoning, running, handlers }: MessageListProps) {
  const { t } = useTranslation();
  const end = useRef<HTMLLIElement>(null);
  const lastId = entries.at(-1)?.id;
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: "end" });
  }, [lastId, streamText, streamReasoning, running]);

  return (
    <ol className="history" data-testid="history" aria-live="polite">
      {entries.map((entry, index) => (
        <li key={entry.id} className="history-item">
          <EntryView entry={entry} handlers={handlers} canRetry={!running && index === entries.length - 1} />
        </li>
      ))}
      {(streamText || streamReasoning) && (
        <li className="history-item">
          <div className="history-entry assistant streaming" data-testid="streaming">
            {streamReasoning && <Reasoning text={streamReasoning} open={!streamText} />}
            <FormattedText text={streamText} className="growing" />
          </div>
        </li>
      )}
      {running && !streamText && !streamReasoning && !awaitsUser(entries.at(-1)) && (
        <li className="history-item">
          <div className="thinking" data-testid="thinking">
            <span className="dots" aria-hidden="true">
              <i />
              <i />
              <i />
            </span>
            {t("conv.working")}
          </div>
        </li>
      )}
      <li ref={end} className="history-end" aria-hidden="true" />
    </ol>
  );
}
