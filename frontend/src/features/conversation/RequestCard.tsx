import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { JsonObject } from "../../api/json";
import { nameOf, readItemsProposal, readTeamProposal } from "../../ws/proposals";
import type { Of } from "./Cards";
import { MODES } from "./conversationState";
import { FormattedText } from "../../ui/FormattedText";

export interface RequestAnswer {
  approved: boolean;
  feedback?: string;
  mode?: string;
  enableChat?: boolean;
  members?: unknown[];
}

// Each field is a paragraph of its own in the formatted text.
function detail(data: JsonObject, keys: string[]): string {
  return keys
    .map((key) => data[key])
    .filter((p): p is string => typeof p === "string" && p !== "")
    .join("\n\n");
}

const DETAIL_KEYS: Record<string, string[]> = {
  directory: ["reason", "path"],
  tool: ["name", "summary", "reason", "source"],
  plan: ["title", "summary", "plan"],
  team: ["title", "summary", "note"],
  connector: ["connector", "worker", "reason"],
  items: ["title", "summary", "note", "final_acceptance"],
};

function Names({ title, names }: { title?: string; names: readonly string[] }) {
  if (names.length === 0) return null;
  const list = (
    <ul className="request-list" aria-label={title}>
      {names.map((name, i) => (
        <li key={i} dir="auto">
          {name}
        </li>
      ))}
    </ul>
  );
  if (!title) return list;
  return (
    <div className="request-section">
      <span className="request-section-title">{title}</span>
      {list}
    </div>
  );
}

function Line({ title, value }: { title: string; value?: string }) {
  if (!value) return null;
  return (
    <p className="request-line">
      <span className="request-section-title">{title}</span> <span dir="auto">{value}</span>
    </p>
  );
}

/** Every field of a team proposal beside its title and summary. */
function TeamDetails({ data }: { data: JsonObject }) {
  const { t } = useTranslation();
  const team = readTeamProposal(data);
  return (
    <>
      <Names names={team.groups} />
      <Names title={t("requestCard.plannedItems")} names={team.plannedItems} />
      {team.offer.length > 0 && (
        <div className="request-section">
          <span className="request-section-title">{t("requestCard.offer")}</span>
          <dl className="request-fields">
            {team.offer.map(([key, value]) => (
              <div key={key}>
                <dt>{key}</dt>
                <dd dir="auto">{value}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
      <Names title={t("requestCard.otherConnected")} names={team.otherConnected} />
      <Line title={t("requestCard.leadMode")} value={team.leadMode && t(`requestCard.leadModes.${team.leadMode}`, { defaultValue: team.leadMode })} />
      <Line title={t("requestCard.leadModel")} value={team.leadModel} />
      <Names title={t("requestCard.modelOptions")} names={team.modelOptions} />
      <Names title={t("requestCard.runnableModels")} names={team.runnableModels} />
    </>
  );
}

/** Every field of a work-items proposal beside its title, summary and acceptance. */
function ItemsDetails({ data }: { data: JsonObject }) {
  const { t } = useTranslation();
  const items = readItemsProposal(data);
  return (
    <>
      <Names names={items.items} />
      <Names title={t("requestCard.targets")} names={items.targets} />
      <Names title={t("requestCard.externalActions")} names={items.externalActions} />
      <Names title={t("requestCard.activities")} names={items.activities} />
      <Names title={t("requestCard.workstreams")} names={items.workstreams} />
    </>
  );
}

/** Members to pick, the team chat switch and feedback; the answer sends only what was decided. */
function TeamChoices({ data, onAnswer }: { data: JsonObject; onAnswer: (answer: RequestAnswer) => void }) {
  const { t } = useTranslation();
  const proposal = readTeamProposal(data);
  const members = proposal.members ?? [];
  const [chosen, setChosen] = useState<boolean[]>(() => members.map(() => true));
  // Undefined until the user touches the switch: the chat choice goes out only when decided.
  const [chatDecision, setChatDecision] = useState<boolean>();
  const enableChat = chatDecision ?? proposal.enableChat;
  const [feedback, setFeedback] = useState("");
  const picked = () => members.filter((_, i) => chosen[i]);
  return (
    <>
      {members.length > 0 && (
        <fieldset className="request-members">
          <legend>{t("requestCard.members")}</legend>
          {members.map((member, index) => (
            <label key={index} className="request-check">
              <input type="checkbox" checked={chosen[index] ?? false} onChange={(e) => setChosen((all) => all.map((c, i) => (i === index ? e.target.checked : c)))} />
              <span dir="auto">{nameOf(member)}</span>
            </label>
          ))}
        </fieldset>
      )}
      <label className="request-check">
        <input type="checkbox" checked={enableChat} onChange={(e) => setChatDecision(e.target.checked)} />
        <span>{t("requestCard.enableChat")}</span>
      </label>
      <div className="request-actions">
        <input className="request-input" value={feedback} onChange={(e) => setFeedback(e.target.value)} aria-label={t("requestCard.feedback")} placeholder={t("requestCard.feedback")} />
        <button type="button" className="button primary" onClick={() => onAnswer({ approved: true, enableChat: chatDecision, members: proposal.members && picked() })}>
          {t("conv.request.approve")}
        </button>
        <button type="button" className="button" onClick={() => onAnswer({ approved: false, feedback: feedback.trim() || undefined })}>
          {t("conv.request.decline")}
        </button>
      </div>
    </>
  );
}

function PlanChoices({ mode, onAnswer }: { mode?: string; onAnswer: (answer: RequestAnswer) => void }) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState(mode && (MODES as readonly string[]).includes(mode) && mode !== "plan" ? mode : "interactive");
  const [feedback, setFeedback] = useState("");
  return (
    <div className="request-actions">
      <select className="request-input" value={chosen} onChange={(e) => setChosen(e.target.value)} aria-label={t("requestCard.modeAfter")} data-testid="plan-mode">
        {MODES.filter((m) => m !== "plan").map((m) => (
          <option key={m} value={m}>
            {t(`conv.modes.${m}`)}
          </option>
        ))}
      </select>
      <button type="button" className="button primary" onClick={() => onAnswer({ approved: true, mode: chosen })}>
        {t("conv.request.approve")}
      </button>
      <input className="request-input" value={feedback} onChange={(e) => setFeedback(e.target.value)} aria-label={t("requestCard.feedback")} placeholder={t("requestCard.feedback")} />
      <button type="button" className="button" onClick={() => onAnswer({ approved: false, feedback: feedback.trim() || undefined })}>
        {t("conv.request.decline")}
      </button>
    </div>
  );
}

function YesNo({ yes, onAnswer, withFeedback }: { yes: string; onAnswer: (answer: RequestAnswer) => void; withFeedback?: boolean }) {
  const { t } = useTranslation();
  const [feedback, setFeedback] = useState("");
  return (
    <div className="request-actions">
      {withFeedback && (
        <input className="request-input" value={feedback} onChange={(e) => setFeedback(e.target.value)} aria-label={t("requestCard.feedback")} placeholder={t("requestCard.feedback")} />
      )}
      <button type="button" className="button primary" onClick={() => onAnswer({ approved: true })}>
        {yes}
      </button>
      <button type="button" className="button" onClick={() => onAnswer({ approved: false, feedback: feedback.trim() || undefined })}>
        {t("conv.request.decline")}
      </button>
    </div>
  );
}

function Choices({ entry, mode, onAnswer }: { entry: Of<"request">; mode?: string; onAnswer: (answer: RequestAnswer) => void }) {
  const { t } = useTranslation();
  const data = entry.data;
  switch (entry.request) {
    case "team":
      return <TeamChoices data={data} onAnswer={onAnswer} />;
    case "plan":
      return <PlanChoices mode={mode} onAnswer={onAnswer} />;
    case "items":
      return <YesNo yes={t("conv.request.approve")} onAnswer={onAnswer} withFeedback />;
    case "connector":
      return <YesNo yes={data.request === "grant" ? t("requestCard.grant") : t("requestCard.connect")} onAnswer={onAnswer} />;
    case "tool":
      // Only a tool the server says it can install is offered for installation.
      return data.installable === true ? (
        <YesNo yes={t("requestCard.install")} onAnswer={onAnswer} />
      ) : (
        <>
          <p className="request-text">{t("requestCard.notInstallable")}</p>
          <div className="request-actions">
            <button type="button" className="button" onClick={() => onAnswer({ approved: false })}>
              {t("requestCard.continueWithout")}
            </button>
          </div>
        </>
      );
    case "directory":
      return <YesNo yes={t("conv.request.approve")} onAnswer={onAnswer} />;
  }
}

export function RequestCard({ entry, mode, onAnswer }: { entry: Of<"request">; mode?: string; onAnswer: (answer: RequestAnswer) => void }) {
  const { t } = useTranslation();
  const data = entry.data;
  const text = detail(data, DETAIL_KEYS[entry.request] ?? []);
  return (
    <div className="request-card" data-testid={`request-${entry.request}`}>
      <div className="request-head">
        <span className="request-title">{t(`conv.request.${entry.request}`)}</span>
        {entry.request === "tool" && typeof data.version === "string" && <span className="tool-name">{data.version}</span>}
      </div>
      {text && <FormattedText text={text} className="request-text" />}
      {entry.request === "items" && <ItemsDetails data={data} />}
      {entry.request === "team" && <TeamDetails data={data} />}
      {entry.answered !== undefined ? (
        <p className="request-answered">{entry.answered === "yes" ? t("conv.request.approved") : t("conv.request.declined")}</p>
      ) : (
        <Choices entry={entry} mode={mode} onAnswer={onAnswer} />
      )}
    </div>
  );
}
