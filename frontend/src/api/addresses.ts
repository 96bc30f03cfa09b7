import { httpBase } from "../shell/globals";

// Sessions listed by a remote machine are reached through the agent server's proxy for it.
const sessionMachines = new Map<string, string>();

export function base(): string {
  return httpBase();
}

/** Machine ids are inserted as they are, not encoded. */
export function machineBase(machineId: string): string {
  if (machineId.startsWith("cloud:")) return `${base()}/v1/cloud/machines/${machineId.slice("cloud:".length)}`;
  return `${base()}/v1/machines/${machineId}`;
}

export function apiBase(machineId?: string | null): string {
  return machineId ? `${machineBase(machineId)}/p` : base();
}

export function sessionBase(sessionId: string): string {
  return apiBase(sessionMachines.get(sessionId));
}

export function sessionMachine(sessionId: string): string | undefined {
  return sessionMachines.get(sessionId);
}

export function rememberSessionMachine(sessionId: string, machineId: string | null | undefined): void {
  if (machineId) sessionMachines.set(sessionId, machineId);
  else sessionMachines.delete(sessionId);
}

export function forgetSessionMachine(sessionId: string): void {
  sessionMachines.delete(sessionId);
}

export function clearSessionMachinesForTesting(): void {
  sessionMachines.clear();
}

export function pathParam(value: string): string {
  return encodeURIComponent(value);
}
