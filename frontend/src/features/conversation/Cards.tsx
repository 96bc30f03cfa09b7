import { useState } from "react";
import { useTranslation } from "react-i18next";
import { text, type JsonObject } from "../../api/json";
import { multiQuestionAnswer, SKIP_ANSWER, type ApprovalDecision } from "../../ws/clientMessages";
import { RUNNING_STATUS, type Entry } from "./entries";
import type { ConvText } from "./texts";

type Of<K extends Entry["kind"]> = Extract<Entry, { kind: K }>;

export function useConvText(): (value: ConvText) => string {
  const { t } = useTranslation();
  return (value) => ("raw" in value ? value.raw : t(value.key, value.values ?? {}));
}

const PREVIEW_LIMIT = 1200;
const clip = (value: string) => (value.length > PREVIEW_LIMIT ? `${value.slice(0, PREVIEW_LIMIT)}…` : value);

const DONE_STATUSES = ["", "ok", "success", "done", "completed"];
const FAILED_STATUSES = ["error", "failed"];

export function ToolCard({ entry, onAllowAnyway }: { entry: Of<"tool">; onAllowAnyway: () => void }) {
  const { t } = useTranslation();
  const running = entry.status === RUNNING_STATUS;
  const done = DONE_STATUSES.includes(entry.status);
  const failed = FAILED_STATUSES.includes(entry.status);
  const state = entry.denied ? "denied" : running ? "running" : done ? "done" : "other";
  const label = entry.denied
    ? t("conv.tool.denied")
    : running
      ? t("conv.tool.running")
      : done
        ? t("conv.tool.done")
        : failed
          ? t("conv.tool.failed")
          : entry.status;
  return (
    <details className={`tool-call ${state}`} data-testid="tool-card" data-status={entry.status}>
      <summary>
        <span className="tool-dot" aria-hidden="true" />
        <span className="tool-name" dir="ltr">
          {entry.name}
        </span>
        <span className="tool-status">{label}</span>
      </summary>
      {entry.args && (
        <pre className="tool-block" dir="ltr">
          {clip(entry.args)}
        </pre>
      )}
      {entry.preview && (
        <pre className="tool-block result" dir="ltr" data-testid="tool-preview">
          {clip(entry.preview)}
        </pre>
      )}
      {entry.allowAnyway && (
        <div className="request-actions tool-actions">
          <button type="button" className="button small" onClick={onAllowAnyway} data-testid="allow-anyway">
            {t("conv.tool.allowAnyway")}
          </button>
        </div>
      )}
    </details>
  );
}

function alwaysDecision(category: unknown): ApprovalDecision {
  if (category === "command") return "always_command";
  if (category === "site" || category === "web") return "always_site";
  return "always_tool";
}

export function ApprovalCard({ entry, onDecide }: { entry: Of<"approval">; onDecide: (decision: ApprovalDecision) => void }) {
  const { t } = useTranslation();
  const reason = text(entry.data.reason);
  const decided = entry.decision !== undefined;
  return (
    <div className="request-card approval" data-testid="approval-card" role="group" aria-label={t("conv.approval.title")}>
      <div className="request-head">
        <span className="request-title">{t("conv.approval.title")}</span>
        <span className="tool-name" dir="ltr">
          {entry.name}
        </span>
      </div>
      {reason && <p className="request-text" dir="auto">{reason}</p>}
      {entry.args && (
        <pre className="tool-block" dir="ltr">
          {clip(entry.args)}
        </pre>
      )}
      {decided ? (
        <p className="request-answered">{entry.decision === "deny" ? t("conv.approval.denied") : t("conv.approval.allowed")}</p>
      ) : (
        <div className="request-actions">
          <button type="button" className="button primary" onClick={() => onDecide("once")} data-testid="approve-once">
            {t("conv.approval.once")}
          </button>
          <button type="button" className="button" onClick={() => onDecide(alwaysDecision(entry.data.category))}>
            {t("conv.approval.always")}
          </button>
          <button type="button" className="button danger" onClick={() => onDecide("deny")} data-testid="approve-deny">
            {t("conv.approval.deny")}
          </button>
        </div>
      )}
    </div>
  );
}

function requestDetail(data: JsonObject): string {
  const parts = [data.title, data.summary, data.reason, data.name, data.connector, data.path, data.note];
  const plan = data.plan;
  if (typeof plan === "string") parts.push(plan);
  return parts.filter((p): p is string => typeof p === "string" && p !== "").join("\n");
}

export function RequestCard({ entry, onAnswer }: { entry: Of<"request">; onAnswer: (approved: boolean) => void }) {
  const { t } = useTranslation();
  const detail = requestDetail(entry.data);
  return (
    <div className="request-card" data-testid={`request-${entry.request}`}>
      <div className="request-head">
        <span className="request-title">{t(`conv.request.${entry.request}`)}</span>
      </div>
      {detail && <p className="request-text" dir="auto">{detail}</p>}
      {entry.answered !== undefined ? (
        <p className="request-answered">{entry.answered === "yes" ? t("conv.request.approved") : t("conv.request.declined")}</p>
      ) : (
        <div className="request-actions">
          <button type="button" className="button primary" onClick={() => onAnswer(true)}>
            {t("conv.request.approve")}
          </button>
          <button type="button" className="button" onClick={() => onAnswer(false)}>
            {t("conv.request.decline")}
          </button>
        </div>
      )}
    </div>
  );
}

function optionLabels(options: unknown): string[] {
  if (!Array.isArray(options)) return [];
  return options.flatMap((option) => {
    if (typeof option === "string") return [option];
    if (typeof option === "object" && option !== null) {
      const label = (option as JsonObject).label ?? (option as JsonObject).value;
      return typeof label === "string" ? [label] : [];
    }
    return [];
  });
}

interface SubQuestion {
  question: string;
  header?: string;
}

function subQuestions(value: unknown): SubQuestion[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (typeof item !== "object" || item === null) return [];
    const record = item as JsonObject;
    const question = text(record.question) ?? text(record.text) ?? "";
    return question || text(record.header) ? [{ question, header: text(record.header) }] : [];
  });
}

/** Several questions answered together, as one object from header (or question) to answer. */
function MultiQuestion({ questions, onAnswer }: { questions: SubQuestion[]; onAnswer: (answer: string | null) => void }) {
  const { t } = useTranslation();
  const [answers, setAnswers] = useState<string[]>(() => questions.map(() => ""));
  return (
    <form
      className="multi-question"
      onSubmit={(event) => {
        event.preventDefault();
        onAnswer(multiQuestionAnswer(questions.map((q, i) => ({ ...q, answer: answers[i] || SKIP_ANSWER }))));
      }}
    >
      {questions.map((q, index) => (
        <label key={index} className="multi-question-row">
          <span dir="auto">{q.header ? `${q.header}: ${q.question}` : q.question}</span>
          <input
            className="request-input"
            value={answers[index] ?? ""}
            onChange={(event) => setAnswers((all) => all.map((a, i) => (i === index ? event.target.value : a)))}
          />
        </label>
      ))}
      <div className="request-actions">
        <button type="submit" className="button primary">
          {t("conv.question.answer")}
        </button>
        <button type="button" className="button" onClick={() => onAnswer(null)}>
          {t("conv.question.skip")}
        </button>
      </div>
    </form>
  );
}

export function QuestionCard({ entry, onAnswer }: { entry: Of<"question">; onAnswer: (answer: string | null) => void }) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState("");
  const several = subQuestions(entry.data.questions);
  const question = text(entry.data.question) ?? "";
  const header = text(entry.data.header);
  const options = optionLabels(entry.data.options);
  const allowText = entry.data.allow_text !== false;
  return (
    <div className="request-card question" data-testid="question-card">
      <div className="request-head">
        <span className="request-title">{header ?? t("conv.question.title")}</span>
      </div>
      {question && <p className="request-text" dir="auto">{question}</p>}
      {entry.answered !== undefined ? (
        <p className="request-answered">{entry.answered === "" ? t("conv.question.skipped") : entry.answered}</p>
      ) : several.length > 0 ? (
        <MultiQuestion questions={several} onAnswer={onAnswer} />
      ) : (
        <>
          {options.length > 0 && (
            <div className="request-actions">
              {options.map((option) => (
                <button type="button" key={option} className="button" onClick={() => onAnswer(option)}>
                  {option}
                </button>
              ))}
            </div>
          )}
          <form
            className="request-actions"
            onSubmit={(event) => {
              event.preventDefault();
              if (typed.trim()) onAnswer(typed.trim());
            }}
          >
            {allowText && (
              <input
                className="request-input"
                value={typed}
                onChange={(event) => setTyped(event.target.value)}
                placeholder={t("conv.question.placeholder")}
                aria-label={t("conv.question.placeholder")}
              />
            )}
            {allowText && (
              <button type="submit" className="button primary" disabled={!typed.trim()}>
                {t("conv.question.answer")}
              </button>
            )}
            <button type="button" className="button" onClick={() => onAnswer(null)}>
              {t("conv.question.skip")}
            </button>
          </form>
        </>
      )}
    </div>
  );
}
