import { useState } from "react";
import { useTranslation } from "react-i18next";
import { FormattedText } from "../../ui/FormattedText";
import { isObject, text, type JsonObject } from "../../api/json";
import type { InboxItem } from "../../api/inbox";
import { argumentsText } from "../conversation/entries";
import { QuestionInputs } from "../conversation/Cards";
import { subQuestions } from "../conversation/questions";
import { useNames } from "../sessions/NamesContext";
import { approvalChoices, planGate, type InboxAnswer } from "./inboxRules";

interface CardProps {
  item: InboxItem;
  failure?: string;
  onAnswer: (answer: InboxAnswer) => void;
}

const KNOWN_KINDS = ["approval", "plan", "tool", "question", "directory", "connector"];

function labelOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (!isObject(value)) return "";
  return text(value.name) ?? text(value.title) ?? text(value.role) ?? text(value.text) ?? text(value.label) ?? "";
}

function Facts({ rows }: { rows: [string, unknown][] }) {
  const shown = rows.filter(([, value]) => typeof value === "string" && value !== "");
  if (shown.length === 0) return null;
  return (
    <dl className="inbox-facts">
      {shown.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd dir="auto">{value as string}</dd>
        </div>
      ))}
    </dl>
  );
}

function ApprovalActions({ item, onAnswer }: CardProps) {
  const { t } = useTranslation();
  const data = item.data;
  const args = argumentsText(data.arguments);
  return (
    <>
      <Facts
        rows={[
          [t("inbox.fact.tool"), data.tool],
          [t("inbox.fact.reason"), data.reason],
          [t("inbox.fact.category"), data.category],
          [t("inbox.fact.task"), data.task_title],
          [t("inbox.fact.destination"), data.mcp_destination],
          [t("inbox.fact.workerCall"), isObject(data.worker_call) ? data.worker_call.tool : undefined],
        ]}
      />
      {data.reviewer_unsure === true && <p className="inbox-note">{t("inbox.reviewerUnsure")}</p>}
      {typeof data.escalation === "string" && data.escalation && <p className="inbox-note" dir="auto">{data.escalation}</p>}
      {args && (
        <pre className="tool-block" dir="ltr">
          {args}
        </pre>
      )}
      <div className="request-actions">
        {approvalChoices(item).map((decision) => (
          <button
            key={decision}
            type="button"
            className={decision === "allow" ? "button primary" : decision === "deny" ? "button danger" : "button"}
            onClick={() => onAnswer({ kind: "approval", decision })}
          >
            {t(`inbox.approval.${decision}`)}
          </button>
        ))}
      </div>
    </>
  );
}

function YesNo({ yes, no, onChoose }: { yes: string; no: string; onChoose: (yes: boolean) => void }) {
  return (
    <div className="request-actions">
      <button type="button" className="button primary" onClick={() => onChoose(true)}>
        {yes}
      </button>
      <button type="button" className="button" onClick={() => onChoose(false)}>
        {no}
      </button>
    </div>
  );
}

function PlanActions({ item, onAnswer }: CardProps) {
  const { t } = useTranslation();
  const gate = planGate(item);
  const members = Array.isArray(item.data.members) ? item.data.members : [];
  const workItems = Array.isArray(item.data.items) ? item.data.items : [];
  const [feedback, setFeedback] = useState("");
  const [enableChat, setEnableChat] = useState(item.data.enable_chat === true);
  const [chosen, setChosen] = useState<boolean[]>(() => members.map(() => true));
  const answer = (approved: boolean) =>
    onAnswer({ kind: "plan", approved, feedback, enableChat, members: members.filter((_, i) => chosen[i]) });
  const plan = text(item.data.plan) ?? text(item.data.summary);
  return (
    <>
      {plan && <FormattedText text={plan} className="request-text" />}
      {gate === "team" && members.length > 0 && (
        <fieldset className="request-members">
          <legend>{t("inbox.plan.members")}</legend>
          {members.map((member, index) => (
            <label key={index} className="request-check">
              <input
                type="checkbox"
                checked={chosen[index] ?? false}
                onChange={(event) => setChosen((all) => all.map((c, i) => (i === index ? event.target.checked : c)))}
              />
              <span dir="auto">{labelOf(member)}</span>
            </label>
          ))}
        </fieldset>
      )}
      {gate === "items" && workItems.length > 0 && (
        <ul className="inbox-work-items">
          {workItems.map((entry, index) => (
            <li key={index} dir="auto">
              {labelOf(entry)}
            </li>
          ))}
        </ul>
      )}
      {gate === "team" && (
        <label className="request-check">
          <input type="checkbox" checked={enableChat} onChange={(event) => setEnableChat(event.target.checked)} />
          <span>{t("inbox.plan.enableChat")}</span>
        </label>
      )}
      {gate !== "other" && (
        <input
          className="request-input"
          value={feedback}
          onChange={(event) => setFeedback(event.target.value)}
          placeholder={t("inbox.plan.feedback")}
          aria-label={t("inbox.plan.feedback")}
        />
      )}
      <YesNo yes={t("inbox.approve")} no={t("inbox.reject")} onChoose={answer} />
    </>
  );
}

function QuestionActions({ item, onAnswer }: CardProps) {
  const { t } = useTranslation();
  const several = subQuestions(item.data.questions);
  const questions = several.length > 0 ? several : [{ question: text(item.data.question) ?? item.body ?? "", header: text(item.data.header) }];
  const options = several.length === 0 && Array.isArray(item.data.options) ? item.data.options.map(labelOf).filter(Boolean) : [];
  const allowText = item.data.allow_text !== false || several.length > 0;
  const skip = () => onAnswer({ kind: "question", answers: questions.map(() => null) });
  return (
    <>
      {options.length > 0 && (
        <div className="request-actions">
          {options.map((option) => (
            <button key={option} type="button" className="button" onClick={() => onAnswer({ kind: "question", answers: [option] })}>
              {option}
            </button>
          ))}
        </div>
      )}
      {allowText ? (
        <QuestionInputs questions={questions} onSubmit={(answers) => onAnswer({ kind: "question", answers: answers.map((a) => a.trim() || null) })} onSkip={skip} />
      ) : (
        <div className="request-actions">
          <button type="button" className="button" onClick={skip}>
            {t("inbox.question.skip")}
          </button>
        </div>
      )}
    </>
  );
}

function KindActions(props: CardProps) {
  const { t } = useTranslation();
  const { item, onAnswer } = props;
  const data: JsonObject = item.data;
  switch (item.kind) {
    case "approval":
      return <ApprovalActions {...props} />;
    case "directory":
      return (
        <>
          <Facts rows={[[t("inbox.fact.path"), data.path]]} />
          <p className="inbox-note">{data.primary === true || data.writable === true ? t("inbox.directory.writable") : t("inbox.directory.readOnly")}</p>
          <YesNo yes={t("inbox.directory.grant")} no={t("inbox.directory.deny")} onChoose={(granted) => onAnswer({ kind: "directory", granted })} />
        </>
      );
    case "connector":
      return (
        <>
          <Facts rows={[[t("inbox.fact.connector"), data.connector], [t("inbox.fact.reason"), data.reason]]} />
          <YesNo
            yes={data.request === "grant" ? t("inbox.connector.grant") : t("inbox.connector.connect")}
            no={t("inbox.reject")}
            onChoose={(approved) => onAnswer({ kind: "approved", approved })}
          />
        </>
      );
    case "tool":
      return (
        <>
          <Facts rows={[[t("inbox.fact.tool"), data.name], [t("inbox.fact.version"), data.version], [t("inbox.fact.reason"), data.reason]]} />
          <YesNo yes={t("inbox.tool.install")} no={t("inbox.reject")} onChoose={(approved) => onAnswer({ kind: "approved", approved })} />
        </>
      );
    case "plan":
      return <PlanActions {...props} />;
    case "question":
      return <QuestionActions {...props} />;
    default:
      return (
        <div className="request-actions">
          <button type="button" className="button" onClick={() => onAnswer({ kind: "dismiss" })}>
            {t("inbox.dismiss")}
          </button>
        </div>
      );
  }
}

export function InboxItemCard(props: CardProps & { localName: string }) {
  const { t } = useTranslation();
  const { item } = props;
  const { machineName } = useNames();
  const kind = KNOWN_KINDS.includes(item.kind) ? t(`inbox.kind.${item.kind}`) : t("inbox.kind.other");
  return (
    <li className="request-card inbox-item" data-testid="inbox-item" data-kind={item.kind} data-item-id={item.id} data-machine={item.machine ?? "local"}>
      <div className="request-head">
        <span className="request-title">{kind}</span>
        <span className="inbox-machine">{item.machine_name ?? (item.machine ? machineName(item.machine) : props.localName)}</span>
      </div>
      {item.title && <p className="inbox-title" dir="auto">{item.title}</p>}
      {item.body && item.kind !== "question" && <FormattedText text={item.body} className="request-text" />}
      <KindActions {...props} />
      {props.failure && (
        <p className="inbox-error" role="alert">
          {props.failure}
        </p>
      )}
    </li>
  );
}
