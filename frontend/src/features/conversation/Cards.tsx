import { useState } from "react";
import { useTranslation } from "react-i18next";
import { text, type JsonObject } from "../../api/json";
import { RUNNING_STATUS, type Entry } from "./entries";
import { answerOfQuestions, subQuestions, type SubQuestion } from "./questions";
import type { ToolNotes } from "./toolNotes";
import type { ConvText } from "./texts";
import { FormattedText } from "../../ui/FormattedText";

export type Of<K extends Entry["kind"]> = Extract<Entry, { kind: K }>;

export function useConvText(): (value: ConvText) => string {
  const { t } = useTranslation();
  return (value) => ("raw" in value ? value.raw : t(value.key, value.values ?? {}));
}

const PREVIEW_LIMIT = 1200;
export const clip = (value: string) => (value.length > PREVIEW_LIMIT ? `${value.slice(0, PREVIEW_LIMIT)}…` : value);

const DONE_STATUSES = ["", "ok", "success", "done", "completed"];
const FAILED_STATUSES = ["error", "failed"];

function ToolNoteLines({ notes }: { notes: ToolNotes }) {
  const { t } = useTranslation();
  const lines = [
    notes.standingRule !== undefined && t("toolNotes.standingRule", { rule: notes.standingRule || "—" }),
    notes.reviewerReason && t("toolNotes.reviewerReason", { reason: notes.reviewerReason }),
    notes.approvalOrigin && t("toolNotes.approvalOrigin", { origin: notes.approvalOrigin }),
    notes.approvalNote,
    notes.hiddenByFilters !== undefined && t("toolNotes.hiddenByFilters", { count: notes.hiddenByFilters }),
    notes.supersededWorkerCall !== undefined && t("toolNotes.superseded", { call: notes.supersededWorkerCall || "—" }),
  ].filter((line): line is string => typeof line === "string" && line !== "");
  return (
    <ul className="tool-notes" data-testid="tool-notes">
      {lines.map((line, i) => (
        <li key={i} dir="auto">
          {line}
        </li>
      ))}
    </ul>
  );
}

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
      {entry.notes && <ToolNoteLines notes={entry.notes} />}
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

/** Several questions answered together, as one object from header (or question) to answer. */
export function QuestionInputs({ questions, onSubmit, onSkip, submitLabel }: {
  questions: SubQuestion[];
  onSubmit: (answers: string[]) => void;
  onSkip: () => void;
  submitLabel?: string;
}) {
  const { t } = useTranslation();
  const [answers, setAnswers] = useState<string[]>(() => questions.map(() => ""));
  return (
    <form
      className="multi-question"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit(answers);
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
          {submitLabel ?? t("conv.question.answer")}
        </button>
        <button type="button" className="button" onClick={onSkip}>
          {t("conv.question.skip")}
        </button>
      </div>
    </form>
  );
}

function MultiQuestion({ questions, onAnswer }: { questions: SubQuestion[]; onAnswer: (answer: string | null) => void }) {
  return (
    <QuestionInputs
      questions={questions}
      onSubmit={(answers) => onAnswer(answerOfQuestions(questions, answers))}
      onSkip={() => onAnswer(null)}
    />
  );
}

/** Several options may be chosen at once; they go out as one answer, in the order offered. */
function MultiChoice({ options, onAnswer }: { options: string[]; onAnswer: (answer: string | null) => void }) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState<string[]>([]);
  return (
    <fieldset className="request-members" data-testid="multi-choice">
      <legend>{t("requestCard.chooseAny")}</legend>
      {options.map((option) => (
        <label key={option} className="request-check">
          <input
            type="checkbox"
            checked={chosen.includes(option)}
            onChange={(e) => setChosen((all) => (e.target.checked ? [...all, option] : all.filter((o) => o !== option)))}
          />
          <span dir="auto">{option}</span>
        </label>
      ))}
      <div className="request-actions">
        <button type="button" className="button primary" disabled={chosen.length === 0} onClick={() => onAnswer(options.filter((o) => chosen.includes(o)).join(", "))}>
          {t("conv.question.answer")}
        </button>
      </div>
    </fieldset>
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
      {question && <FormattedText text={question} className="request-text" />}
      {entry.answered !== undefined ? (
        <p className="request-answered">{entry.answered === "" ? t("conv.question.skipped") : entry.answered}</p>
      ) : several.length > 0 ? (
        <MultiQuestion questions={several} onAnswer={onAnswer} />
      ) : (
        <>
          {options.length > 0 && entry.data.multi === true ? (
            <MultiChoice options={options} onAnswer={onAnswer} />
          ) : options.length > 0 ? (
            <div className="request-actions">
              {options.map((option) => (
                <button type="button" key={option} className="button" onClick={() => onAnswer(option)}>
                  {option}
                </button>
              ))}
            </div>
          ) : null}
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
