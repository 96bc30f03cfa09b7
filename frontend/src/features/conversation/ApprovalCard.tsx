import { useTranslation } from "react-i18next";
import { FormattedText } from "../../ui/FormattedText";
import { isObject, text, type JsonObject } from "../../api/json";
import type { ApprovalDecision } from "../../ws/clientMessages";
import { approvalDecisions, networkHosts } from "./approvalRules";
import { clip, type Of } from "./Cards";

function shown(value: unknown): string | undefined {
  if (typeof value === "string") return value || undefined;
  if (isObject(value)) return text(value.host) ?? text(value.name) ?? text(value.reason) ?? JSON.stringify(value);
  return undefined;
}

function ApprovalFacts({ data }: { data: JsonObject }) {
  const { t } = useTranslation();
  const rows: [string, string | undefined][] = [
    [t("approvalCard.category"), shown(data.category)],
    [t("approvalCard.standingTarget"), shown(data.standing_target)],
    [t("approvalCard.searchProvider"), shown(data.search_provider)],
    [t("approvalCard.fetchProvider"), shown(data.fetch_provider)],
    [t("approvalCard.siteWall"), shown(data.site_wall)],
    [t("approvalCard.provenance"), shown(data.provenance)],
    [t("approvalCard.destination"), shown(data.mcp_destination)],
    [t("approvalCard.workerCall"), isObject(data.worker_call) ? text(data.worker_call.tool) : undefined],
  ];
  const facts = rows.filter((row): row is [string, string] => row[1] !== undefined);
  const request = isObject(data.network_request) ? data.network_request : undefined;
  const hosts = networkHosts(data);
  return (
    <>
      {facts.length > 0 && (
        <dl className="approval-facts">
          {facts.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd dir="auto">{value}</dd>
            </div>
          ))}
        </dl>
      )}
      {request && (
        <div className="approval-network" data-testid="network-request">
          {text(request.reason) && <p className="request-text" dir="auto">{text(request.reason)}</p>}
          {text(request.evidence) && <p className="request-text" dir="auto">{text(request.evidence)}</p>}
          {hosts.length > 0 && (
            <ul className="approval-hosts">
              {hosts.map((h) => (
                <li key={h.host} dir="ltr">
                  {h.host}
                  {h.blockedSecondsAgo !== undefined && (
                    <span className="approval-muted"> · {t("approvalCard.blockedAgo", { seconds: Math.round(h.blockedSecondsAgo) })}</span>
                  )}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {data.reviewer_unsure === true && <p className="approval-note">{t("approvalCard.reviewerUnsure")}</p>}
      {shown(data.escalation) && <p className="approval-note" dir="auto">{shown(data.escalation)}</p>}
    </>
  );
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
      {reason && <FormattedText text={reason} className="request-text" />}
      <ApprovalFacts data={entry.data} />
      {entry.args && (
        <pre className="tool-block" dir="ltr">
          {clip(entry.args)}
        </pre>
      )}
      {decided ? (
        <p className="request-answered">{entry.decision === "deny" ? t("conv.approval.denied") : t("conv.approval.allowed")}</p>
      ) : (
        <div className="request-actions">
          {approvalDecisions(entry.data).map((decision) => (
            <button
              key={decision}
              type="button"
              className={decision === "once" ? "button primary" : decision === "deny" ? "button danger" : "button"}
              onClick={() => onDecide(decision)}
              data-testid={decision === "once" ? "approve-once" : decision === "deny" ? "approve-deny" : `approve-${decision}`}
            >
              {t(`approvalCard.decisions.${decision}`)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
