import { isObject, text, type JsonObject } from "../../api/json";
import type { ApprovalDecision } from "../../ws/clientMessages";

// Which decisions an approval card offers, from what the permission request says about the action.

export interface NetworkHost {
  host: string;
  blockedSecondsAgo?: number;
}

export function networkHosts(data: JsonObject): NetworkHost[] {
  const request = data.network_request;
  if (!isObject(request) || !Array.isArray(request.hosts)) return [];
  return request.hosts.flatMap((entry) => {
    if (typeof entry === "string") return [{ host: entry }];
    if (!isObject(entry) || typeof entry.host !== "string") return [];
    const ago = entry.blocked_seconds_ago;
    return [{ host: entry.host, blockedSecondsAgo: typeof ago === "number" && Number.isFinite(ago) ? ago : undefined }];
  });
}

const present = (value: unknown) => value !== undefined && value !== null && value !== "" && value !== false;

/** The decisions in the order the card shows them: allow once first, deny last. */
export function approvalDecisions(data: JsonObject): ApprovalDecision[] {
  const decisions: ApprovalDecision[] = ["once", "this_run"];
  const category = text(data.category);
  if (category === "command") decisions.push("always_command");
  else decisions.push("always_tool");
  if (present(data.site_wall) || category === "site" || category === "web") decisions.push("always_site");
  if (networkHosts(data).length > 0) decisions.push("always_domain");
  if (present(data.standing_target)) decisions.push("always_task");
  if (present(data.provenance)) decisions.push("always_trust");
  if (data.readonly_ok === true) decisions.push("readonly_session");
  decisions.push("deny");
  return decisions;
}
