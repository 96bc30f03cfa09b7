import { pathParam, sessionBase } from "./addresses";
import { apiFetch } from "./client";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";

// The agent team's board of work items in a session.

export interface BoardItem {
  id: string;
  title: string;
  state: string;
  assignee?: string;
  record: JsonObject;
}

export interface Board {
  items: BoardItem[];
  /** The states in board order: the board's own list, else the states its items are in. */
  states: string[];
  /** The agent team working on the board, when the board names it. */
  teamId?: string;
}

const boardUrl = (sessionId: string) => `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}/board`;

export function readBoardItem(value: unknown): BoardItem[] {
  if (!isObject(value) || (typeof value.id !== "string" && typeof value.id !== "number")) return [];
  const state = text(value.state) ?? text(value.status) ?? text(value.column) ?? "";
  return [{ id: String(value.id), title: text(value.title) ?? String(value.id), state, assignee: text(value.assignee) ?? text(value.owner), record: value }];
}

export function readBoard(body: JsonObject): Board {
  const items = listOf(body, "items").flatMap(readBoardItem);
  const declared = listOf(body, "states").flatMap((s) => (typeof s === "string" ? [s] : isObject(s) && typeof s.id === "string" ? [s.id] : []));
  const states = declared.length > 0 ? declared : [...new Set(items.map((i) => i.state))];
  return { items, states, teamId: text(body.team_id) };
}

export async function getBoard(sessionId: string): Promise<Board> {
  const { body } = await getJson(boardUrl(sessionId));
  return readBoard(body);
}

/** One item with its comments and attachments; the id goes into the query as it is. */
export async function getBoardItem(sessionId: string, itemId: string): Promise<JsonObject> {
  const { body } = await getJson(`${boardUrl(sessionId)}/item?id=${itemId}`);
  return body;
}

/** The attachment as a local object address the caller revokes; a failure status gives nothing. */
export async function getBoardAttachment(sessionId: string, name: string): Promise<string | null> {
  const response = await apiFetch(`${boardUrl(sessionId)}/attachment?name=${encodeURIComponent(name)}`);
  if (!response.ok) return null;
  return URL.createObjectURL(await response.blob());
}

export async function commentOnItem(sessionId: string, item: string, body: string): Promise<JsonObject> {
  return (await getJson(`${boardUrl(sessionId)}/comment`, jsonBody({ item, body }, { method: "POST" }))).body;
}

export async function transitionItem(sessionId: string, item: string, to: string, comment = ""): Promise<JsonObject> {
  return (await getJson(`${boardUrl(sessionId)}/transition`, jsonBody({ item, to, comment }, { method: "POST" }))).body;
}
