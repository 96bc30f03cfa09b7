import { base } from "./addresses";
import { isObject, listOf, text, type JsonObject } from "./json";
import { checkedRequest, request } from "./request";

export type Every = "hour" | "day" | "week";

export interface Schedule {
  every: Every;
  /** "HH:MM", for daily and weekly routines. */
  time: string;
  /** 0 (Sunday) to 6, for weekly routines. */
  weekday: number;
}

export interface Routine {
  id: string;
  title: string;
  prompt: string;
  schedule: Schedule;
  enabled: boolean;
  unseen: boolean;
  last_run?: { status?: string; at?: string; session_id?: string };
}

export type RoutineFields = Pick<Routine, "title" | "prompt" | "schedule" | "enabled">;

export const REQUEST_FAILED = "Request failed";
const EVERY: readonly Every[] = ["hour", "day", "week"];

function readSchedule(value: unknown): Schedule {
  const source = isObject(value) ? value : {};
  const every = EVERY.find((e) => e === source.every) ?? "day";
  const time = typeof source.time === "string" && /^\d{2}:\d{2}$/.test(source.time) ? source.time : "09:00";
  const weekday = typeof source.weekday === "number" && source.weekday >= 0 && source.weekday <= 6 ? Math.floor(source.weekday) : 1;
  return { every, time, weekday };
}

export function readRoutine(value: unknown): Routine | null {
  if (!isObject(value)) return null;
  const id = typeof value.id === "number" ? String(value.id) : text(value.id);
  if (!id) return null;
  const last = isObject(value.last_run) ? value.last_run : null;
  return {
    id,
    title: text(value.title) ?? id,
    prompt: text(value.prompt) ?? "",
    schedule: readSchedule(value.schedule),
    enabled: value.enabled !== false,
    unseen: value.unseen === true,
    last_run: last ? { status: text(last.status), at: text(last.at), session_id: text(last.session_id) } : undefined,
  };
}

const url = (id: string) => `${base()}/v1/automations/${encodeURIComponent(id)}`;

export async function listRoutines(): Promise<Routine[]> {
  const body = await checkedRequest(`${base()}/v1/automations`, REQUEST_FAILED);
  return listOf(body, "tasks").flatMap((task) => readRoutine(task) ?? []);
}

export function createRoutine(fields: RoutineFields): Promise<JsonObject> {
  return checkedRequest(`${base()}/v1/automations`, REQUEST_FAILED, "POST", fields);
}

export async function getRoutine(id: string): Promise<Routine> {
  const body = await checkedRequest(url(id), REQUEST_FAILED);
  const routine = readRoutine(isObject(body.task) ? body.task : body);
  if (!routine) throw new Error(REQUEST_FAILED);
  return routine;
}

export function updateRoutine(id: string, changed: Partial<RoutineFields>): Promise<JsonObject> {
  return checkedRequest(url(id), REQUEST_FAILED, "PATCH", changed);
}

export function deleteRoutine(id: string): Promise<JsonObject> {
  return checkedRequest(url(id), REQUEST_FAILED, "DELETE");
}

// The routine id goes into this path as it is.
export function markRoutineSeen(id: string): Promise<JsonObject> {
  return checkedRequest(`${base()}/v1/automations/${id}/seen`, REQUEST_FAILED, "POST");
}

/** Starts a run; the reply comes back as it is (`run_id` and `session_id` when it started). */
export function runRoutine(id: string): Promise<JsonObject> {
  return request(`${url(id)}/run`, "POST");
}

export function finalizeRun(id: string, runId: string): Promise<JsonObject> {
  return request(`${url(id)}/runs/${encodeURIComponent(runId)}/finalize`, "POST");
}
