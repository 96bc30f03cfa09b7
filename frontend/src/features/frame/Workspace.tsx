import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { rememberSessionMachine } from "../../api/addresses";
import type { JsonObject } from "../../api/json";
import { getSessionMessages, machineOfSession, type SessionSummary } from "../../api/sessions";
import { createTemporaryWorkspace, openWorkspace } from "../../api/workspaces";
import { newSessionId } from "../conversation/composerRules";
import type { Route } from "../../routes/hash";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { readFlag, STORAGE_KEYS, writeFlag } from "../../shell/storage";
import { useAppVersion } from "../../shell/useAppVersion";
import { Icon } from "../../ui/Icon";
import { Logo } from "../../ui/Logo";
import { ViewBoundary } from "../../ui/ViewBoundary";
import { saveFailure } from "../../api/request";
import { ConversationView } from "../conversation/ConversationView";
import { LazySettingsFrame as SettingsFrame } from "../settings/LazySettingsFrame";
import { finishWatchedRun } from "../automations/watchRuns";
import { AutomationToast } from "../sessions/AutomationToast";
import { useMachinePersonas } from "../personas/useMachinePersonas";
import { lastSessionOf, rememberLastSession } from "../sessions/lastSession";
import { agentChoices, agentNeedsWorkspace } from "../startup/agents";
import { useLiveLists } from "../sessions/useLiveLists";
import { NamesProvider } from "../sessions/NamesContext";
import { useLateServer } from "../startup/useLateServer";
import { useLateStart } from "../startup/useLateStart";
import { firstWorkspace, type StartResult } from "../startup/startSequence";
import { UpdateBanner } from "../updates/UpdateBanner";
import { hashForView, replaceHash, type View } from "./navigation";
import { AutomationsView, InboxView, OnboardingDialog, ToolsView, WorkspaceChooser } from "./offscreenViews";
import { NavRail } from "./NavRail";
import { handleSettingsRequests } from "./settingsRequest";
import { TopBar } from "./TopBar";
import { useShortcuts } from "./useShortcuts";

function initialView(start: StartResult, route: Route): View {
  if (start.view === "approve") return { kind: "settings", section: "machines" };
  if (route.kind === "settings") return { kind: "settings", section: route.section, modelId: route.modelId };
  if (route.kind === "tools") return { kind: "tools", page: route.page };
  if (route.kind === "inbox") return { kind: "inbox" };
  if (route.kind === "automations") return { kind: "automations" };
  return { kind: "conversation" };
}

export function Workspace({ start: firstStart, route }: { start: StartResult; route: Route }) {
  // A server that answers only after the start gave up is picked up without a reload; the
  // start's reads then run again, so its model, capabilities, settings and personas count.
  const answering = useLateServer(firstStart.healthy);
  const start = useLateStart(firstStart, answering, route);
  const { t } = useTranslation();
  const version = useAppVersion();
  const [view, setView] = useState<View>(() => initialView(start, route));
  const [collapsed, setCollapsed] = useState(() => readFlag(STORAGE_KEYS.navCollapsed, false));
  const [session, setSession] = useState<SessionSummary | undefined>(start.session);
  // Null while the chosen session's history is still on its way.
  const [messages, setMessages] = useState<JsonObject[] | null>(start.messages);
  const [agent, setAgent] = useState(start.agent);
  const [workspace, setWorkspace] = useState<string | null>(start.workspace);
  // The machine new conversations start on; in cloud mode a session's socket needs one.
  const [machine, setMachine] = useState<string | null>(machineOfSession(start.session));
  const [chooserOpen, setChooserOpen] = useState(start.openWorkspaceChooser);
  const [onboarding, setOnboarding] = useState(start.openOnboarding);
  const [approvalCode, setApprovalCode] = useState(route.kind === "approve" ? route.deviceCode : null);
  const approvalPending = approvalCode !== null;
  const cloudMode = start.capabilities.cloudMode;
  const lists = useLiveLists(start, !cloudMode);
  const allMachines = useMemo(() => [...lists.machines.machines, ...lists.machines.cloudMachines], [lists.machines]);
  // The machine the user works on: the session's, or for a new cloud conversation the chosen one.
  const workMachine = session ? machineOfSession(session) : cloudMode ? machine : null;
  const personas = useMachinePersonas(workMachine, start.personas);
  const needsWorkspace = agentNeedsWorkspace(agent, personas);
  const { refresh: refreshLists } = lists;
  useEffect(() => {
    if (answering && !firstStart.healthy) refreshLists();
  }, [answering, firstStart.healthy, refreshLists]);
  // A late start may still ask for the onboarding.
  const [startSeen, setStartSeen] = useState(start);
  if (startSeen !== start) {
    setStartSeen(start);
    if (start.openOnboarding) setOnboarding(true);
  }
  // A history read that lands after the user moved on to another session is dropped.
  const shownSession = useRef(start.session?.session_id);

  const navigate = useCallback(
    (next: View, sessionId = session?.session_id) => {
      setView(next);
      const hash = hashForView(next, sessionId, approvalPending);
      if (hash !== null) replaceHash(hash);
    },
    [session, approvalPending],
  );

  const toggleNavigation = () =>
    setCollapsed((was) => {
      writeFlag(STORAGE_KEYS.navCollapsed, !was);
      return !was;
    });
  const openSettings = () => navigate({ kind: "settings", section: "appearance" });

  useShortcuts({ openSettings, toggleNavigation });
  useEffect(() => handleSettingsRequests((section) => navigate({ kind: "settings", section })), [navigate]);
  useWindowEvent(WINDOW_EVENTS.openSettings, openSettings);
  useWindowEvent(WINDOW_EVENTS.openOnboarding, () => setOnboarding(true));

  const selectSession = (next: SessionSummary) => {
    rememberSessionMachine(next.session_id, machineOfSession(next));
    setSession(next);
    setMachine(machineOfSession(next));
    setAgent(next.agent ?? agent);
    rememberLastSession(next.agent ?? agent, next.session_id);
    // A session without a workspace must not open its socket with the previous session's one.
    setWorkspace(next.workspace ?? null);
    setMessages(null);
    shownSession.current = next.session_id;
    navigate({ kind: "conversation" }, next.session_id);
    void getSessionMessages(next.session_id)
      .catch(() => [])
      .then((history) => {
        if (shownSession.current === next.session_id) setMessages(history);
      });
  };

  const startSession = (sessionId: string, firstText: string) => {
    // This computer's page starts conversations here; the cloud page on the chosen machine.
    const on = cloudMode ? machine : null;
    const started: SessionSummary = { session_id: sessionId, title: firstText.slice(0, 48), workspace, agent, machine: on };
    if (on) started.machine_name = allMachines.find((m) => m.id === on)?.name ?? on;
    rememberSessionMachine(sessionId, on);
    rememberLastSession(agent, sessionId);
    setSession(started);
    shownSession.current = sessionId;
    setMessages([]);
    navigate({ kind: "conversation" }, sessionId);
  };

  const newSession = () => {
    shownSession.current = undefined;
    setSession(undefined);
    setMessages([]);
    navigate({ kind: "conversation" }, undefined);
  };

  // Another agent kind goes back to its last session; without one it starts a new conversation,
  // in a workspace when the kind works in one.
  const chooseAgent = (kind: string) => {
    if (kind === agent) return;
    const last = lastSessionOf(kind, lists.sessions);
    if (last) {
      selectSession(last);
      return;
    }
    setAgent(kind);
    newSession();
    if (!agentNeedsWorkspace(kind, personas) || workspace) return;
    const recent = firstWorkspace(lists.recentWorkspaces);
    if (recent) setWorkspace(recent);
    else setChooserOpen(true);
  };

  // A conversation lives on one machine: choosing another one starts a new conversation there.
  const chooseMachine = (next: string | null) => {
    setMachine(next);
    if (session && machineOfSession(session) !== next) newSession();
  };

  // The server's workspace for the session is taken only while the page has none.
  const takeServerWorkspace = useCallback((path: string) => setWorkspace((current) => current ?? path), []);

  // The workspace is opened on the machine the conversation lives on; a refusal keeps the chooser open with its reason.
  const chooseWorkspace = async (path: string): Promise<string | null> => {
    const refused = await openWorkspace(path, false, workMachine)
      .then((reply) => saveFailure(reply, t("workspace.openFailed")))
      .catch(() => t("workspace.openFailed"));
    if (refused) return refused;
    setWorkspace(path);
    setChooserOpen(false);
    return null;
  };

  // A temporary folder belongs to a session: the current one, else the one this folder starts.
  const makeTemporaryWorkspace = async (git: boolean) => {
    const sessionId = session?.session_id ?? newSessionId();
    const { path } = await createTemporaryWorkspace(sessionId, git, machineOfSession(session));
    if (!path) return false;
    setWorkspace(path);
    setChooserOpen(false);
    if (!session) setSession({ session_id: sessionId, title: "", workspace: path, agent, machine: null });
    return true;
  };

  const viewTitles: Partial<Record<View["kind"], string>> = {
    settings: t("settings.title"),
    tools: t("tools.title"),
    inbox: t("inbox.title"),
    automations: t("routines.title"),
  };
  const title = viewTitles[view.kind] ?? (session ? session.title || t("sessions.untitled") : t("app.name"));

  return (
    <div className="frame">
      <TopBar
        leading={
          <>
            <Logo size={20} />
            <span className="brand">{t("app.name")}</span>
            <button
              type="button"
              className="icon-button"
              onClick={toggleNavigation}
              aria-label={collapsed ? t("nav.expand") : t("nav.collapse")}
              aria-pressed={!collapsed}
              data-testid="toggle-nav"
            >
              <Icon name="sidebar" size={17} />
            </button>
          </>
        }
        title={<span className="title-text">{title}</span>}
      />
      <div className="frame-body">
        <ViewBoundary name="navigation">
          <NavRail
            collapsed={collapsed}
            sessions={lists.sessions}
            currentSessionId={session?.session_id}
            onSelectSession={selectSession}
            onNewSession={newSession}
            onOpenSettings={openSettings}
            onOpenTools={() => navigate({ kind: "tools", page: "menu" })}
            onOpenInbox={() => navigate({ kind: "inbox" })}
            inboxOpen={view.kind === "inbox"}
            onOpenAutomations={() => navigate({ kind: "automations" })}
            version={version}
            serverAnswering={answering}
          />
        </ViewBoundary>
        <NamesProvider sessions={lists.sessions} machines={allMachines}>
        <main className="main-pane">
          {view.kind === "settings" && (
            <ViewBoundary name="settings">
              <SettingsFrame
                section={view.section}
                modelId={view.modelId}
                machineId={machineOfSession(session)}
                workspace={workspace}
                version={version}
                onSection={(section) => navigate({ kind: "settings", section })}
                onClose={() => navigate({ kind: "conversation" })}
                approval={
                  approvalCode === null
                    ? null
                    : {
                        code: approvalCode,
                        onDone: () => {
                          setApprovalCode(null);
                          replaceHash(hashForView({ kind: "settings", section: "machines" }, undefined, false) ?? "");
                        },
                      }
                }
              />
            </ViewBoundary>
          )}
          {view.kind === "inbox" && (
            <ViewBoundary name="inbox">
              <InboxView sessionId={session?.session_id} machines={allMachines} />
            </ViewBoundary>
          )}
          {view.kind === "automations" && (
            <ViewBoundary name="automations">
              <AutomationsView
                onWatchRun={(run) => selectSession({ session_id: run.sessionId, title: run.title, workspace: null, agent, machine: null })}
              />
            </ViewBoundary>
          )}
          {view.kind === "tools" && (
            <ViewBoundary name="tools">
              <ToolsView page={view.page} onPage={(page) => navigate({ kind: "tools", page })} />
            </ViewBoundary>
          )}
          {view.kind === "conversation" && (
            <ViewBoundary name="conversation" resetKey={session?.session_id}>
              <ConversationView
                session={session}
                messages={messages}
                agent={agent}
                model={start.model}
                modelLabels={start.settings?.model_labels}
                workspace={workspace}
                onChooseWorkspace={() => setChooserOpen(true)}
                settings={start.settings}
                needsWorkspace={needsWorkspace}
                agentChoices={agentChoices(personas, (kind) => t(`agents.${kind}`))}
                onChooseAgent={chooseAgent}
                onStartSession={startSession}
                onSessionRenamed={(title) => {
                  setSession((current) => (current ? { ...current, title } : current));
                  lists.refresh();
                }}
                onSessionDeleted={() => {
                  newSession();
                  lists.refresh();
                }}
                onServerWorkspace={takeServerWorkspace}
                requireMachine={cloudMode}
                serverAnswering={answering}
                machine={machine}
                machines={allMachines}
                onChooseMachine={chooseMachine}
                onTurnDone={() => {
                  lists.refresh();
                  finishWatchedRun(session?.session_id);
                }}
              />
            </ViewBoundary>
          )}
        </main>
        </NamesProvider>
      </div>
      {chooserOpen && (
        <WorkspaceChooser
          recent={lists.recentWorkspaces}
          machine={workMachine}
          onChoose={chooseWorkspace}
          onClose={() => setChooserOpen(false)}
          onTemporary={makeTemporaryWorkspace}
        />
      )}
      {onboarding && <OnboardingDialog onClose={() => setOnboarding(false)} />}
      <AutomationToast
        enabled={answering}
        onOpenRun={(run) =>
          run.sessionId &&
          selectSession({ session_id: run.sessionId, title: run.title ?? "", workspace: run.workspace, agent: run.agent, machine: null })
        }
      />
      <UpdateBanner />
    </div>
  );
}
