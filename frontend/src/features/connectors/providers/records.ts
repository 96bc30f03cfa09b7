// What the provider pages read from the connector records and the status replies. Entries
// without an id are dropped: nothing could be sent for them.
import { isObject, listOf, text, type JsonObject } from "../../../api/json";

/** Services hand out ids as text or as numbers; both are sent back as text. */
export function idOf(value: unknown): string | undefined {
  if (typeof value === "string" && value) return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return undefined;
}

const entries = <T>(list: unknown[], read: (entry: JsonObject, id: string) => T, key = "id"): T[] =>
  list.flatMap((entry) => {
    if (!isObject(entry)) return [];
    const id = idOf(entry[key]);
    return id ? [read(entry, id)] : [];
  });

export interface Person {
  user_id: string;
  name: string;
}

export const readPeopleList = (list: unknown[]): Person[] =>
  entries(list, (entry, id) => ({ user_id: id, name: text(entry.name) || id }), "user_id");

export interface Workspace {
  id: string;
  name: string;
}

export interface SlackStatus {
  connected: boolean;
  workspaces: Workspace[];
  owners: Person[];
}

export const readWorkspaces = (list: unknown[]): Workspace[] => entries(list, (entry, id) => ({ id, name: text(entry.name) || id }));

export function readSlackStatus(body: JsonObject): SlackStatus {
  return {
    connected: body.connected === true,
    workspaces: readWorkspaces(listOf(body, "workspaces")),
    owners: readPeopleList(listOf(body, "approval_owners")),
  };
}

export interface DirectoryEntry {
  id: string;
  name: string;
  detail: string;
}

export const readDirectory = (body: JsonObject): DirectoryEntry[] =>
  entries(listOf(body, "people"), (entry, id) => ({ id, name: text(entry.name) || id, detail: text(entry.title) ?? "" }));

export interface Channel {
  id: string;
  name: string;
  private: boolean;
}

export const readChannels = (body: JsonObject): Channel[] =>
  entries(listOf(body, "channels"), (entry, id) => ({ id, name: text(entry.name) || id, private: entry.private === true }));

export interface Installation {
  id: string;
  account: string;
  kind: string;
  repositories: number | "all" | null;
}

export function readInstallations(body: JsonObject): Installation[] {
  return entries(listOf(body, "installations"), (entry, id) => ({
    id,
    account: text(entry.account) || id,
    kind: text(entry.target_type) ?? "",
    repositories:
      entry.repository_selection === "all" ? "all" : typeof entry.repositories === "number" && entry.repositories >= 0 ? entry.repositories : null,
  }));
}

export interface Portal {
  id: string;
  name: string;
  default: boolean;
}

export const readPortals = (record: JsonObject): Portal[] =>
  entries(listOf(record, "portals"), (entry, id) => ({ id, name: text(entry.name) || id, default: entry.default === true }));

export function readHiddenFields(record: JsonObject): string[] {
  return listOf(record, "hidden_fields").filter((f): f is string => typeof f === "string" && f.trim() !== "");
}

/** The list with one more field; blanks and repeats leave it as it was. */
export function withHiddenField(list: string[], name: string): string[] {
  const field = name.trim();
  return field && !list.includes(field) ? [...list, field] : list;
}

export type FilterValue = boolean | string | string[];

/** The Gmail filter settings the page can edit: switches, texts and lists of texts, in the record's order. */
export function readFilters(record: JsonObject): [string, FilterValue][] {
  const filters = record.filters;
  if (!isObject(filters)) return [];
  return Object.entries(filters).flatMap(([key, value]): [string, FilterValue][] => {
    if (typeof value === "boolean" || typeof value === "string") return [[key, value]];
    if (Array.isArray(value) && value.every((v) => typeof v === "string")) return [[key, value]];
    return [];
  });
}

/** A list typed as text: one entry per comma or line, trimmed, blanks dropped. */
export const listFromText = (value: string): string[] =>
  value
    .split(/[,\n]/)
    .map((entry) => entry.trim())
    .filter(Boolean);

/** "skip_promotions" reads "Skip promotions" when no text names the setting. */
export function settingLabel(key: string): string {
  const words = key.replace(/[_-]+/g, " ").trim();
  return words ? words.charAt(0).toUpperCase() + words.slice(1) : key;
}
