import { base, pathParam, sessionBase } from "./addresses";
import { getJson, isObject, jsonBody, listOf, type JsonObject } from "./json";

// The agent team behind a session: its summary, its chat and the journal of past cases.

export const TEAM_SUMMARY_UNAVAILABLE = "Team summary unavailable";

export interface TeamSummary {
  items: unknown[];
  workers: unknown[];
  lead: JsonObject;
  totals: JsonObject;
  counts: JsonObject;
}

/** The summary only when it has its full shape; anything less is not shown at all. */
export function readTeamSummary(body: unknown): TeamSummary | null {
  if (!isObject(body)) return null;
  const { items, workers, lead, totals, counts } = body;
  if (!Array.isArray(items) || !Array.isArray(workers) || !isObject(lead) || !isObject(totals) || !isObject(counts)) return null;
  return { items, workers, lead, totals, counts };
}

const teamsBase = (sessionId?: string) => (sessionId ? sessionBase(sessionId) : base());

export async function getTeamSummary(sessionId: string, teamId: string): Promise<TeamSummary> {
  const { ok, body } = await getJson(`${sessionBase(sessionId)}/v1/teams/${pathParam(teamId)}/summary`);
  const summary = ok ? readTeamSummary(body) : null;
  if (!summary) throw new Error(TEAM_SUMMARY_UNAVAILABLE);
  return summary;
}

export async function getTeamChat(teamId: string, sessionId?: string): Promise<JsonObject> {
  return (await getJson(`${teamsBase(sessionId)}/v1/teams/${pathParam(teamId)}/chat`)).body;
}

export async function postTeamChat(teamId: string, text: string, sessionId?: string): Promise<JsonObject> {
  return (await getJson(`${teamsBase(sessionId)}/v1/teams/${pathParam(teamId)}/chat`, jsonBody({ text }, { method: "POST" }))).body;
}

export async function getTeamJournal(sessionId?: string): Promise<JsonObject[]> {
  const { body } = await getJson(`${teamsBase(sessionId)}/v1/teams/journal`);
  return listOf(body, "cases").filter(isObject);
}
