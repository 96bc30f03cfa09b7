import { getPersonas, type Persona } from "../../api/personas";
import { getCapabilities, getHealth, type Capabilities, type Health } from "../../api/service";
import { getSessionMessages, type SessionSummary } from "../../api/sessions";
import { getSettings, type AgentSettings } from "../../api/settings";
import { getRecentWorkspaces, type RecentWorkspace } from "../../api/workspaces";
import type { JsonObject } from "../../api/json";
import type { Route } from "../../routes/hash";
import { listAllSessions, listMachines, sessionToRestore, type MachineLists } from "../sessions/sessionList";
import { agentNeedsWorkspace, DEFAULT_AGENT } from "./agents";

export const HEALTH_ATTEMPTS = 41;
export const HEALTH_RETRY_MS = 500;
// Each try gets its own limit and the next one begins 500 ms after the last began, so the
// tries end after about 20 s even when the server accepts connections and never answers.
export const HEALTH_TRY_LIMIT_MS = 500;

export interface StartDeps {
  getHealth: () => Promise<Health>;
  getCapabilities: () => Promise<Capabilities>;
  getSettings: () => Promise<AgentSettings>;
  listMachines: (includeCloud: boolean) => Promise<MachineLists>;
  listAllSessions: (lists: MachineLists) => Promise<SessionSummary[]>;
  getSessionMessages: (sessionId: string) => Promise<JsonObject[]>;
  getRecentWorkspaces: () => Promise<RecentWorkspace[]>;
  getPersonas: () => Promise<{ personas: Persona[] }>;
  sleep: (ms: number) => Promise<void>;
  now?: () => number;
}

export const defaultStartDeps: StartDeps = {
  getHealth: () => getHealth(HEALTH_TRY_LIMIT_MS),
  getCapabilities,
  getSettings: () => getSettings(),
  listMachines,
  listAllSessions: (lists) => listAllSessions(lists),
  getSessionMessages,
  getRecentWorkspaces: () => getRecentWorkspaces(),
  getPersonas: () => getPersonas(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

export type StartView = "conversation" | "settings" | "tools" | "approve";

export interface StartResult {
  healthy: boolean;
  model?: string;
  capabilities: Capabilities;
  view: StartView;
  settings?: AgentSettings;
  openOnboarding: boolean;
  agent: string;
  session?: SessionSummary;
  messages: JsonObject[];
  workspace: string | null;
  openWorkspaceChooser: boolean;
  sessions: SessionSummary[];
  machines: MachineLists;
  recentWorkspaces: RecentWorkspace[];
  personas: Persona[];
}

/** Waits for the agent server; undefined once every attempt failed. */
export async function waitForHealth(deps: Pick<StartDeps, "getHealth" | "sleep" | "now">): Promise<Health | undefined> {
  const now = deps.now ?? Date.now;
  for (let attempt = 0; attempt < HEALTH_ATTEMPTS; attempt++) {
    const began = now();
    try {
      return await deps.getHealth();
    } catch {
      if (attempt + 1 < HEALTH_ATTEMPTS) await deps.sleep(Math.max(0, HEALTH_RETRY_MS - (now() - began)));
    }
  }
  return undefined;
}

function viewForRoute(route: Route): StartView {
  if (route.kind === "approve") return "approve";
  if (route.kind === "tools") return "tools";
  if (route.kind === "settings") return "settings";
  return "conversation";
}

/** The first recent workspace that exists, else the first one. */
export function firstWorkspace(recent: readonly RecentWorkspace[]): string | null {
  return (recent.find((w) => w.exists) ?? recent[0])?.path ?? null;
}

/** The start of a page whose agent server did not answer: the defaults, nothing read. */
export function unansweredStart(view: StartView = "conversation"): StartResult {
  return {
    healthy: false,
    capabilities: { cloudMode: false, wallet: true },
    view,
    openOnboarding: false,
    agent: DEFAULT_AGENT,
    messages: [],
    workspace: null,
    openWorkspaceChooser: false,
    sessions: [],
    machines: { machines: [], cloudMachines: [] },
    recentWorkspaces: [],
    personas: [],
  };
}

export async function runStartSequence(
  route: Route,
  desktop: boolean,
  deps: StartDeps = defaultStartDeps,
): Promise<StartResult> {
  const agent = DEFAULT_AGENT;
  const result = unansweredStart(viewForRoute(route));

  const health = await waitForHealth(deps);
  if (!health) {
    result.openWorkspaceChooser = agentNeedsWorkspace(agent, []);
    return result;
  }
  result.healthy = true;
  result.model = health.model;
  result.capabilities = await deps.getCapabilities();

  // The models and PDF limits come from the settings in cloud mode too; only the onboarding is desktop's.
  try {
    result.settings = await deps.getSettings();
    result.openOnboarding = desktop && result.settings.onboarded === false;
  } catch {
    // Without settings the page starts with its defaults.
  }

  const personas = await deps
    .getPersonas()
    .then((r) => r.personas)
    .catch(() => []);
  result.personas = personas;
  const needsWorkspace = agentNeedsWorkspace(agent, personas);

  result.machines = await deps.listMachines(!result.capabilities.cloudMode).catch(() => result.machines);
  result.sessions = await deps.listAllSessions(result.machines).catch(() => []);
  result.recentWorkspaces = await deps.getRecentWorkspaces().catch(() => []);

  const defaultWorkspace = result.settings?.default_workspace;
  if (defaultWorkspace && needsWorkspace) {
    result.workspace = defaultWorkspace;
    return result;
  }

  const hashSession = route.kind === "session" ? route.sessionId : undefined;
  const session = sessionToRestore(result.sessions, hashSession);
  if (session) {
    result.session = session;
    result.agent = session.agent ?? agent;
    result.workspace = session.workspace ?? null;
    result.messages = await deps.getSessionMessages(session.session_id).catch(() => []);
    return result;
  }
  if (needsWorkspace) {
    result.workspace = firstWorkspace(result.recentWorkspaces);
    result.openWorkspaceChooser = result.workspace === null;
  }
  return result;
}
