import { apiBase } from "./addresses";
import { isObject, listOf, text, type JsonObject } from "./json";
import { request } from "./request";

export interface SandboxSettings {
  enabled: boolean;
  allow_network: boolean;
}

export interface SandboxReadiness {
  ready: boolean;
  provider?: string;
  missing: string[];
  reason?: string;
}

export type SetupPhase = "idle" | "running" | "done" | "failed" | "cancelled";

export interface SetupState {
  state: SetupPhase;
  progress?: number;
  message?: string;
  error?: string;
}

const PHASES: readonly SetupPhase[] = ["idle", "running", "done", "failed", "cancelled"];

export function readSandboxSettings(body: JsonObject): SandboxSettings {
  return { enabled: body.enabled === true, allow_network: body.allow_network === true };
}

export function readSetupState(body: JsonObject): SetupState {
  const progress = typeof body.progress === "number" && Number.isFinite(body.progress) ? Math.max(0, Math.min(100, body.progress)) : undefined;
  return { state: PHASES.find((p) => p === body.state) ?? "idle", progress, message: text(body.message), error: text(body.error) };
}

const sandbox = (machineId?: string | null) => `${apiBase(machineId)}/v1/settings/sandbox`;

export async function getSandboxSettings(machineId?: string | null): Promise<SandboxSettings> {
  return readSandboxSettings(await request(sandbox(machineId)));
}

export async function setSandboxSettings(settings: SandboxSettings, machineId?: string | null): Promise<SandboxSettings> {
  const reply = await request(sandbox(machineId), "POST", settings);
  if (reply.ok === false) throw new Error(text(reply.error) ?? "sandbox settings refused");
  return readSandboxSettings(isObject(reply.settings) ? reply.settings : reply);
}

export async function getSandboxReadiness(machineId?: string | null): Promise<SandboxReadiness> {
  const body = await request(`${sandbox(machineId)}/readiness`);
  return {
    ready: body.ready === true,
    provider: text(body.provider),
    missing: listOf(body, "missing").filter((m): m is string => typeof m === "string"),
    reason: text(body.reason),
  };
}

export type SetupStep = "setup" | "setup/cancel" | "windows/setup" | "windows/remove";

/** Reads the setup state, or (with a step) starts, cancels or changes the setup; none of these sends a body. */
export async function sandboxSetup(step: SetupStep | null, machineId?: string | null): Promise<SetupState> {
  const url = `${sandbox(machineId)}/${step ?? "setup"}`;
  return readSetupState(await request(url, step ? "POST" : "GET"));
}
