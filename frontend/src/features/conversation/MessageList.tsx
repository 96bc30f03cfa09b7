import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import type { ApprovalDecision } from "../../ws/clientMessages";
import { ApprovalCard } from "./ApprovalCard";
import { QuestionCard, ToolCard, useConvText } from "./Cards";
import { MemoryCard } from "./MemoryCard";
import { MessageTime } from "./MessageTime";
import { RequestCard, type RequestAnswer } from "./RequestCard";
import type { Entry } from "./entries";
import { FormattedText } from "../../ui/FormattedText";
import { windowStart } from "./historyWindow";
import { useStreamedText, type StreamSource } from "./conversationStore";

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

interface EntryViewProps {
  entry: Entry;
  handlers: EntryHandlers;
  canRetry: boolean;
  mode?: string;
}

// A row draws again only when its own entry changed, never for the rows around it.
const EntryView = memo(function EntryView({ entry, handlers, canRetry, mode }: EntryViewProps) {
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
      return <RequestCard entry={entry} mode={mode} onAnswer={(answer) => handlers.onRequest(entry.id, answer)} />;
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
});

export interface MessageListProps {
  entries: readonly Entry[];
  /** The reply streaming in, followed by its own row. */
  stream: StreamSource;
  streaming: boolean;
  running: boolean;
  handlers: EntryHandlers;
}

function awaitsUser(entry: Entry | undefined): boolean {
  if (entry?.kind === "approval") return entry.decision === undefined;
  if (entry?.kind === "request" || entry?.kind === "question") return entry.answered === undefined;
  return false;
}

/** Handlers that keep their identity while the view's own change with every state. */
function useStableHandlers(handlers: EntryHandlers): EntryHandlers {
  const latest = useRef(handlers);
  useLayoutEffect(() => {
    latest.current = handlers;
  });
  return useMemo(
    () => ({
      onDecide: (id, decision) => latest.current.onDecide(id, decision),
      onRequest: (id, answer) => latest.current.onRequest(id, answer),
      onQuestion: (id, answer) => latest.current.onQuestion(id, answer),
      onRetry: () => latest.current.onRetry(),
      onAllowAnyway: (id) => latest.current.onAllowAnyway(id),
    }),
    [],
  );
}

/**
 * The first row drawn. A history that arrives (or is replaced by a shorter one) is drawn from
 * its end; rows added later are drawn below, and earlier rows only when asked for. The list
 * keeps its distance from the bottom while rows are added above.
 */
function useHistoryWindow(entries: readonly Entry[]) {
  const list = useRef<HTMLOListElement>(null);
  const [view, setView] = useState(() => ({ start: windowStart(entries), length: entries.length, fromBottom: null as number | null }));
  let start = view.start;
  if (entries.length !== view.length) {
    if (view.length === 0 || entries.length < view.length) start = windowStart(entries);
    setView({ start, length: entries.length, fromBottom: null });
  }
  const latest = useRef(entries);
  useLayoutEffect(() => {
    latest.current = entries;
  });
  const showEarlier = useCallback(() => {
    const element = list.current;
    const fromBottom = element ? element.scrollHeight - element.scrollTop : null;
    setView((current) => ({ ...current, start: windowStart(latest.current, current.start), fromBottom }));
  }, []);
  const { fromBottom } = view;
  useLayoutEffect(() => {
    const element = list.current;
    if (element && fromBottom !== null) element.scrollTop = element.scrollHeight - fromBottom;
  }, [start, fromBottom]);
  return { list, start, showEarlier };
}

function EarlierRows({ list, onShow }: { list: RefObject<HTMLOListElement | null>; onShow: () => void }) {
  const { t } = useTranslation();
  const item = useRef<HTMLLIElement>(null);
  // Scrolling near the top draws the rows before; the button does the same from the keyboard.
  useEffect(() => {
    const element = item.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((seen) => seen.some((e) => e.isIntersecting) && onShow(), {
      root: list.current,
      rootMargin: "600px 0px 0px 0px",
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [list, onShow]);
  return (
    <li ref={item} className="history-earlier">
      <button type="button" className="link-button" onClick={onShow} data-testid="earlier-messages">
        {t("conv.earlier")}
      </button>
    </li>
  );
}

// Only the list itself scrolls to its end: cheaper than scrolling every container into view.
function scrollToEnd(row: HTMLElement | null) {
  const list = row?.closest(".history");
  if (list) list.scrollTop = list.scrollHeight;
}

// The one row that draws as the reply grows; the rest of the view waits for the whole reply.
function StreamingReply({ source }: { source: StreamSource }) {
  const { text, reasoning } = useStreamedText(source);
  const row = useRef<HTMLLIElement>(null);
  useEffect(() => scrollToEnd(row.current), [text, reasoning]);
  if (!text && !reasoning) return null;
  return (
    <li ref={row} className="history-item">
      <div className="history-entry assistant streaming" data-testid="streaming">
        {reasoning && <Reasoning text={reasoning} open={!text} />}
        <FormattedText text={text} className="growing" />
      </div>
    </li>
  );
}

export function MessageList({ entries, stream, streaming, running, handlers }: MessageListProps) {
  const { t } = useTranslation();
  const end = useRef<HTMLLIElement>(null);
  const stable = useStableHandlers(handlers);
  const { list, start, showEarlier } = useHistoryWindow(entries);
  const lastId = entries.at(-1)?.id;
  useEffect(() => scrollToEnd(end.current), [lastId, streaming, running]);

  return (
    <ol ref={list} className="history" data-testid="history" aria-live="polite">
      {start > 0 && <EarlierRows list={list} onShow={showEarlier} />}
      {entries.slice(start).map((entry, index) => (
        <li key={entry.id} className="history-item">
          <EntryView entry={entry} handlers={stable} mode={handlers.mode} canRetry={!running && start + index === entries.length - 1} />
        </li>
      ))}
      <StreamingReply source={stream} />
      {running && !streaming && !awaitsUser(entries.at(-1)) && (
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
