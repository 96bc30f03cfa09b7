import { base, machineBase } from "./addresses";
import { getJson, isObject, jsonBody, listOf, text } from "./json";

export interface Machine {
  id: string;
  name: string;
  connected: boolean;
  seal_pubkey?: string;
  origin?: "cloud";
}

export type CloudSession = "ok" | "signed_out" | "expired" | "unreachable";

function readMachine(value: unknown, cloud: boolean): Machine[] {
  if (!isObject(value) || typeof value.id !== "string") return [];
  const machine: Machine = {
    id: cloud && !value.id.startsWith("cloud:") ? `cloud:${value.id}` : value.id,
    name: text(value.name) ?? value.id,
    connected: value.connected === true,
    seal_pubkey: text(value.seal_pubkey),
  };
  if (cloud) machine.origin = "cloud";
  return [machine];
}

export async function getMachines(): Promise<Machine[]> {
  const { body } = await getJson(`${base()}/v1/machines`);
  return listOf(body, "machines").flatMap((m) => readMachine(m, false));
}

const CLOUD_SESSIONS: readonly CloudSession[] = ["ok", "signed_out", "expired", "unreachable"];

export async function getCloudMachines(): Promise<{ session: CloudSession; org?: string; machines: Machine[] }> {
  try {
    const { ok, body } = await getJson(`${base()}/v1/cloud/machines`);
    const session = CLOUD_SESSIONS.find((s) => s === body.session) ?? "signed_out";
    if (!ok) return { session: "signed_out", machines: [] };
    return { session, org: text(body.org), machines: listOf(body, "machines").flatMap((m) => readMachine(m, true)) };
  } catch {
    return { session: "signed_out", machines: [] };
  }
}

async function machineRecordRequest(machineId: string, init: RequestInit): Promise<void> {
  const { ok, status, body } = await getJson(machineBase(machineId), init);
  if (!ok || body.ok === false) throw new Error(text(body.error) ?? text(body.detail) ?? `HTTP ${status}`);
}

export function renameMachine(machineId: string, name: string): Promise<void> {
  return machineRecordRequest(machineId, jsonBody({ name }, { method: "PATCH" }));
}

export function removeMachine(machineId: string): Promise<void> {
  return machineRecordRequest(machineId, { method: "DELETE" });
}
