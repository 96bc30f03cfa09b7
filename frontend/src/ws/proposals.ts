import { isObject, text, type JsonObject } from "../api/json";

// Proposal events of the session socket. Where the server leaves a field's shape open the page
// reads it as follows: a list holds texts or objects named by `name`, `title`, `role`, `id` or
// `text`; `offer` is an object whose text, number and boolean fields are shown as label and value;
// `lead_mode` and `lead_model` are texts.

/** "team_proposed" as the card shows it. */
export interface TeamProposal {
  groups: string[];
  plannedItems: string[];
  /** The proposed members as sent, or undefined when the proposal names none. */
  members?: unknown[];
  enableChat: boolean;
  offer: [string, string][];
  otherConnected: string[];
  leadMode?: string;
  modelOptions: string[];
  runnableModels: string[];
  leadModel?: string;
}

/** "items_proposed" as the card shows it. */
export interface ItemsProposal {
  items: string[];
  targets: string[];
  externalActions: string[];
  activities: string[];
  workstreams: string[];
}

export function nameOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  if (!isObject(value)) return "";
  return text(value.name) ?? text(value.title) ?? text(value.role) ?? text(value.id) ?? text(value.text) ?? "";
}

export function namesOf(value: unknown): string[] {
  return Array.isArray(value) ? value.map(nameOf).filter(Boolean) : [];
}

function fieldsOf(value: unknown): [string, string][] {
  if (!isObject(value)) return [];
  return Object.entries(value).flatMap(([key, field]): [string, string][] =>
    ["string", "number", "boolean"].includes(typeof field) && field !== "" ? [[key, String(field)]] : [],
  );
}

const nonEmpty = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

export function readTeamProposal(data: JsonObject): TeamProposal {
  return {
    groups: namesOf(data.groups),
    plannedItems: namesOf(data.planned_items),
    members: Array.isArray(data.members) ? data.members : undefined,
    enableChat: data.enable_chat === true,
    offer: fieldsOf(data.offer),
    otherConnected: namesOf(data.other_connected),
    leadMode: nonEmpty(data.lead_mode),
    modelOptions: namesOf(data.model_options),
    runnableModels: namesOf(data.runnable_models),
    leadModel: nonEmpty(data.lead_model),
  };
}

export function readItemsProposal(data: JsonObject): ItemsProposal {
  return {
    items: namesOf(data.items),
    targets: namesOf(data.targets),
    externalActions: namesOf(data.external_actions),
    activities: namesOf(data.activities),
    workstreams: namesOf(data.workstreams),
  };
}
