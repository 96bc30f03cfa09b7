import { apiBase, base, pathParam, sessionBase } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text, type JsonObject } from "./json";
import { base64 } from "../lib/base64";

// Skills live on the chosen machine; revealing one opens its folder on this computer.

export interface Skill {
  name: string;
  description?: string;
  scope?: string;
  /** Every other field of the server's skill record, kept for the views that show it. */
  record: JsonObject;
}

export type SkillScope = "global" | "workspace" | (string & {});
export const DEFAULT_SKILL_SCOPE: SkillScope = "global";

export function readSkills(body: JsonObject): Skill[] {
  return listOf(body, "skills").flatMap((value): Skill[] => {
    if (typeof value === "string" && value) return [{ name: value, record: { name: value } }];
    if (!isObject(value) || typeof value.name !== "string" || !value.name) return [];
    return [{ name: value.name, description: text(value.description), scope: text(value.scope), record: value }];
  });
}

const workspaceQuery = (workspace?: string | null) => (workspace ? `?workspace=${encodeURIComponent(workspace)}` : "");
const skillsUrl = (machine?: string | null) => `${apiBase(machine)}/v1/skills`;
const skillUrl = (name: string, machine?: string | null) => `${skillsUrl(machine)}/${pathParam(name)}`;

export async function listSkills(options: { machine?: string | null; workspace?: string | null } = {}): Promise<Skill[]> {
  const { body } = await getJson(`${skillsUrl(options.machine)}${workspaceQuery(options.workspace)}`);
  return readSkills(body);
}

/** The skills a session can run, as its own machine lists them. */
export async function listSessionSkills(sessionId: string, workspace?: string | null): Promise<Skill[]> {
  const { body } = await getJson(`${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}/skills${workspaceQuery(workspace)}`);
  return readSkills(body);
}

export async function createSkill(skill: JsonObject, machine?: string | null): Promise<JsonObject> {
  const { body } = await getJson(skillsUrl(machine), jsonBody(skill, { method: "POST" }));
  return body;
}

export async function changeSkill(name: string, changes: JsonObject, machine?: string | null): Promise<JsonObject> {
  const { body } = await getJson(skillUrl(name, machine), jsonBody(changes, { method: "PATCH" }));
  return body;
}

export async function revealSkill(name: string): Promise<JsonObject> {
  const { body } = await getJson(`${base()}/v1/skills/${pathParam(name)}/reveal`, jsonBody({}, { method: "POST" }));
  return body;
}

export async function deleteSkill(name: string, options: { machine?: string | null; workspace?: string | null } = {}): Promise<JsonObject> {
  const { body } = await getJson(`${skillUrl(name, options.machine)}${workspaceQuery(options.workspace)}`, { method: "DELETE" });
  return body;
}

export interface SkillUpload {
  /** Present when the server took the file; confirming with it installs the skill. */
  token?: string;
  reply: JsonObject;
}

/** Sends a skill package; the answer's `token` is what the confirmation names. */
export async function uploadSkill(file: { name: string; bytes: Uint8Array }, machine?: string | null): Promise<SkillUpload> {
  const payload = { data_b64: base64(file.bytes), filename: file.name };
  const { body } = await getJson(`${skillsUrl(machine)}/upload`, jsonBody(payload, { method: "POST" }));
  return { token: text(body.token) || undefined, reply: body };
}

export async function confirmSkillUpload(
  token: string,
  options: { scope?: SkillScope; workspace?: string | null; machine?: string | null } = {},
): Promise<JsonObject> {
  const payload = { token, scope: options.scope ?? DEFAULT_SKILL_SCOPE, workspace: options.workspace ?? null };
  const { body } = await getJson(`${skillsUrl(options.machine)}/upload/confirm`, jsonBody(payload, { method: "POST" }));
  return body;
}
