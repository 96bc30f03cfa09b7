import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { JsonObject } from "../../api/json";
import type { Machine } from "../../api/machines";
import { machineOfSession, type SessionSummary } from "../../api/sessions";
import type { AgentSettings } from "../../api/settings";
import { Icon } from "../../ui/Icon";
import { providerMark } from "../../ui/providerMarks";
import { ViewBoundary } from "../../ui/ViewBoundary";
import type { ApprovalDecision, OutgoingAttachment } from "../../ws/clientMessages";
import { SessionRail } from "../panes/SessionRail";
import { useRailVisibility } from "../panes/useRailVisibility";
import { SessionActions } from "../sessions/SessionActions";
import { WelcomeExamples } from "../welcome/WelcomeExamples";
import { BUILT_IN_AGENTS, type AgentChoice } from "../startup/agents";
import { ChipSelect } from "./ChipSelect";
import { UsageChip } from "./UsageChip";
import { CommandTrustBanner } from "./CommandTrustBanner";
import { Composer } from "./Composer";
import { useSkills } from "./useSkills";
import { MODES } from "./conversationState";
import { composerTarget, newSessionId, shownText } from "./composerRules";
import { MessageList, type EntryHandlers } from "./MessageList";
import { keyText } from "./texts";
import { filesOf, imagesOf, queueFirstMessage, useSessionConversation } from "./useSessionConversation";
import { modelProperties } from "../usage/usageEvents";
import { recordUsage } from "../usage/usageReports";
import { SKIP_ANSWER } from "../../ws/clientMessages";
import "../../styles/conversation.css";

export interface ConversationViewProps {
  session?: SessionSummary;
  /** Null while the session's history is being read. */
  messages: JsonObject[] | null;
  agent: string;
  model?: string;
  modelLabels?: Record<string, string>;
  workspace: string | null;
  settings?: AgentSettings;
  needsWorkspace?: boolean;
  onChooseWorkspace: () => void;
  /** A first message opens a new session with this id. */
  onStartSession?: (sessionId: string, title: string) => void;
  onSessionRenamed?: (title: string) => void;
  onSessionDeleted?: () => void;
  onTurnDone?: () => void;
  /** The workspace the server reports for the session, offered while the page has none. */
  onServerWorkspace?: (path: string) => void;
  /** Cloud mode: no socket for a session that is not on a machine. */
  requireMachine?: boolean;
  /** The machine a new conversation starts on (cloud mode), and the machines to choose from. */
  machine?: string | null;
  machines?: readonly Machine[];
  onChooseMachine?: (machine: string | null) => void;
  /** The agent kinds the user may choose, and what choosing one does. */
  agentChoices?: readonly AgentChoice[];
  onChooseAgent?: (kind: string) => void;
  /** False while the agent server has not answered since the page started. */
  serverAnswering?: boolean;
}

const noop = () => undefined;
// One empty history for every render while none has arrived, so the conversation is not reset each time.
const NO_MESSAGES: JsonObject[] = [];

// The board is read again this long after the user approved proposed work items.
export const BOARD_REREAD_MS = 400;

type ConnectionStatus = "none" | "connecting" | "connected" | "disconnected" | "refused";

function connectionStatus(state: { refused: boolean; connected: boolean; down: boolean }, hasSession: boolean): ConnectionStatus {
  if (state.refused) return "refused";
  if (!hasSession) return "none";
  if (state.connected) return "connected";
  return state.down ? "disconnected" : "connecting";
}

export function ConversationView(props: ConversationViewProps) {
  const { session, messages, agent, workspace, settings, onChooseWorkspace } = props;
  const { t } = useTranslation();
  const requireMachine = props.requireMachine ?? false;
  const needsWorkspace = props.needsWorkspace ?? false;
  const target = useMemo(() => {
    if (!session) return null;
    const machine = machineOfSession(session);
    // In cloud mode a session has no socket until it is on a chosen machine.
    if (requireMachine && !machine) return null;
    if (needsWorkspace && !workspace) return null;
    return { sessionId: session.session_id, workspace: workspace, agent, machine };
  }, [session, workspace, agent, requireMachine, needsWorkspace]);
  const machineSelect = useRef<HTMLSelectElement>(null);
  const conversationMachine = session ? machineOfSession(session) : (props.machine ?? null);
  // The session whose text waits in the composer because its socket was not open.
  const [heldFor, setHeldFor] = useState<string>();
  const holdBack = useCallback((sessionId: string | undefined) => setHeldFor(sessionId ?? ""), []);
  const onMessageReturned = useCallback(() => holdBack(session?.session_id), [holdBack, session]);
  const { state, dispatch, socket, stream } = useSessionConversation(target, messages ?? NO_MESSAGES, props.onTurnDone ?? noop, props.onServerWorkspace, onMessageReturned);
  const section = useRef<HTMLElement>(null);
  const railToggle = useRef<HTMLButtonElement>(null);
  const rail = useRailVisibility(section, railToggle);
  const onShowRail = rail.show;
  const onArtifactsReloaded = useCallback(() => dispatch({ type: "artifacts-read" }), [dispatch]);
  const [boardVersion, setBoardVersion] = useState(0);
  const boardTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(boardTimer.current), []);
  const rereadBoardSoon = () => {
    window.clearTimeout(boardTimer.current);
    boardTimer.current = window.setTimeout(() => setBoardVersion((v) => v + 1), BOARD_REREAD_MS);
  };
  const skills = useSkills(session?.session_id, workspace);
  const teamIds = useMemo(() => state.entries.flatMap((e) => (e.kind === "team" && e.teamId ? [e.teamId] : [])), [state.entries]);
  // A model picked in the composer belongs to the session it was picked in.
  const [picked, setPicked] = useState<{ sessionId?: string; model: string }>();
  const chosenModel = picked && picked.sessionId === session?.session_id ? picked.model : undefined;
  const model = chosenModel ?? state.model ?? props.model;
  const mark = model ? providerMark(model) : undefined;
  const models = settings?.models ?? [];
  const labels = props.modelLabels ?? settings?.model_labels ?? {};

  const send = (text: string, attachments: OutgoingAttachment[], skill?: string): boolean => {
    const where = composerTarget(state, {
      needsMachine: requireMachine && !conversationMachine,
      needsWorkspace,
      hasWorkspace: Boolean(workspace),
      hasAttachments: attachments.length > 0,
      hasSkill: Boolean(skill),
    });
    const live = socket.current;
    if (where.kind === "needs-machine") {
      dispatch({ type: "notice", lines: [keyText("conv.chooseMachineFirst")] });
      machineSelect.current?.focus();
      return false;
    }
    if (where.kind === "needs-workspace") {
      dispatch({ type: "notice", lines: [keyText("conv.chooseWorkspaceFirst")] });
      onChooseWorkspace();
      return false;
    }
    // A socket that is not open would drop the text: it stays in the composer until the
    // connection is back.
    if (session ? live?.state !== "open" : props.serverAnswering === false) {
      holdBack(session?.session_id);
      return false;
    }
    setHeldFor(undefined);
    switch (where.kind) {
      case "team-feedback":
        live?.respondTeam({ approved: false, feedback: text });
        dispatch({ type: "answered", id: where.entryId, answer: "no" });
        dispatch({ type: "local-user", text });
        return true;
      case "items-feedback":
        live?.respondItems(false, text);
        dispatch({ type: "answered", id: where.entryId, answer: "no" });
        dispatch({ type: "local-user", text });
        return true;
      case "question-answer":
        live?.respondQuestion(text);
        dispatch({ type: "answered", id: where.entryId, answer: text });
        return true;
      case "message":
        break;
    }
    const message = { text, attachments, model: chosenModel, skill };
    if (!session) {
      const id = newSessionId();
      queueFirstMessage(id, message);
      props.onStartSession?.(id, text);
      return true;
    }
    if (!live) return false;
    dispatch({ type: "local-user", text: shownText(text, skill), images: imagesOf(attachments), files: filesOf(attachments) });
    live.userMessage(message);
    return true;
  };

  const handlers: EntryHandlers = {
    mode: state.mode,
    onDecide: (id, decision: ApprovalDecision) => {
      socket.current?.approve(decision);
      dispatch({ type: "answered", id, answer: decision });
    },
    onRequest: (id, answer) => {
      const entry = state.entries.find((e) => e.id === id);
      const live = socket.current;
      if (!live || entry?.kind !== "request") return;
      const { approved, feedback } = answer;
      const data = entry.data;
      switch (entry.request) {
        case "directory":
          if (approved) live.respondDirectory(true, data.primary === true || data.writable === true, typeof data.path === "string" ? data.path : undefined);
          else live.respondDirectory(false, false);
          break;
        case "tool":
          live.respondTool(approved);
          break;
        case "plan":
          live.respondPlan(approved, approved ? answer.mode : undefined, feedback);
          // Approving with a mode also puts the page in that mode.
          if (approved && answer.mode) dispatch({ type: "mode", mode: answer.mode });
          break;
        case "team":
          live.respondTeam({ approved, feedback, enableChat: answer.enableChat, members: answer.members });
          break;
        case "connector":
          live.respondConnector(approved);
          break;
        case "items":
          live.respondItems(approved, feedback);
          if (approved) rereadBoardSoon();
          break;
      }
      dispatch({ type: "answered", id, answer: approved ? "yes" : "no" });
    },
    onQuestion: (id, answer) => {
      socket.current?.respondQuestion(answer ?? SKIP_ANSWER);
      dispatch({ type: "answered", id, answer: answer ?? "" });
    },
    onAllowAnyway: (id) => {
      const entry = state.entries.find((e) => e.id === id);
      if (entry?.kind !== "tool" || !entry.allowAnyway) return;
      socket.current?.allowAnyway(entry.name, entry.allowAnyway);
      dispatch({ type: "allowed-anyway", id });
    },
    onRetry: () => {
      socket.current?.retry();
      dispatch({ type: "retry" });
    },
  };

  const status = connectionStatus(state, Boolean(session));
  const offline = status === "disconnected" || status === "refused";
  // A turn cannot be stopped or watched through a socket that is gone.
  const running = state.running && !offline;
  const hasContent = state.entries.length > 0 || state.streaming || running;
  const held = heldFor !== undefined && heldFor === (session?.session_id ?? "") && (session ? !state.connected : props.serverAnswering === false);

  return (
    <>
      <section ref={section} className="conversation" data-testid="conversation" data-session-id={session?.session_id ?? ""} data-connection={status}>
        {session && (
          <header className="conversation-header">
            <span role="img" className={`connection-dot ${status}`} title={t(`conv.connection.${status}`)} aria-label={t(`conv.connection.${status}`)} />
            {offline && (
              <span className="connection-label" data-testid="connection-label">
                {t(`conv.connection.${status}`)}
              </span>
            )}
            <span className="conversation-title" data-testid="session-title">
              {session.title || t("sessions.untitled")}
            </span>
            {state.mode && (
              <select
                className="mode-select tag"
                value={state.mode}
                aria-label={t("conv.modeLabel")}
                onChange={(event) => {
                  socket.current?.setMode(event.target.value);
                  dispatch({ type: "mode", mode: event.target.value });
                }}
                data-testid="mode-select"
              >
                {(MODES as readonly string[]).includes(state.mode) ? null : <option value={state.mode}>{state.mode}</option>}
                {MODES.map((mode) => (
                  <option key={mode} value={mode}>
                    {t(`conv.modes.${mode}`)}
                  </option>
                ))}
              </select>
            )}
            <span className="spacer" />
            <button
              ref={railToggle}
              type="button"
              className="icon-button"
              onClick={() => rail.setShown(!rail.shown)}
              aria-pressed={rail.shown}
              aria-label={rail.shown ? t("panes.hide") : t("panes.show")}
              title={rail.shown ? t("panes.hide") : t("panes.show")}
              data-testid="toggle-rail"
            >
              <Icon name="sidebar" size={16} />
            </button>
            <SessionActions session={session} onRenamed={props.onSessionRenamed ?? noop} onDeleted={props.onSessionDeleted ?? noop} />
          </header>
        )}
        {props.serverAnswering === false && (
          <div className="conversation-banner" role="status" data-testid="server-not-answering">
            {t("conversation.serverNotAnswering")}
          </div>
        )}
        {state.refused && (
          <div className="conversation-banner error" role="alert" data-testid="refused">
            {t("conv.refused")}
          </div>
        )}
        {state.sandboxNote && <div className="conversation-banner">{t("conv.sandboxPreparing", { provider: state.sandboxNote })}</div>}
        {state.commandTrustRequired && <CommandTrustBanner workspace={workspace} onTrusted={() => dispatch({ type: "commands-trusted" })} />}
        {!hasContent && messages === null ? (
          <div className="conversation-empty" role="status" data-testid="history-loading">
            <p>{t("conversation.loadingHistory")}</p>
          </div>
        ) : !hasContent ? (
          <div className="conversation-empty">
            <h1>{session ? session.title || t("sessions.untitled") : t("conversation.welcomeTitle")}</h1>
            <p>{session ? t("conversation.emptyHistory") : t("conversation.welcomeText")}</p>
            {!session && <WelcomeExamples />}
          </div>
        ) : (
          <MessageList entries={state.entries} stream={stream} streaming={state.streaming} running={running} handlers={handlers} />
        )}
        {state.todos.length > 0 && (
          <ul className="todo-list" aria-label={t("conv.todos")}>
            {state.todos.map((todo, index) => (
              <li key={index} className={`todo ${todo.state}`}>
                {todo.text}
              </li>
            ))}
          </ul>
        )}
        {state.compacting && <div className="conversation-banner subtle">{t("conv.compacting")}</div>}
        <Composer
        sessionId={session?.session_id}
        running={running}
        notice={held ? t("composer.heldBack") : undefined}
        limits={settings ?? {}}
        onSend={send}
        onStop={() => socket.current?.interrupt()}
        skills={skills}
      >
          <ChipSelect
            icon="chat"
            label={t("composer.agent")}
            value={agent}
            choices={props.agentChoices ?? [{ value: agent, label: BUILT_IN_AGENTS.includes(agent) ? t(`agents.${agent}`) : agent }]}
            onChange={(kind) => props.onChooseAgent?.(kind)}
            testId="agent-select"
          />
          {requireMachine && (
            <ChipSelect
              icon="computer"
              label={t("composer.machine")}
              placeholder={t("composer.chooseMachine")}
              value={conversationMachine ?? ""}
              choices={(props.machines ?? []).map((m) => ({ value: m.id, label: m.name }))}
              onChange={(value) => props.onChooseMachine?.(value || null)}
              testId="machine-select"
              selectRef={machineSelect}
            />
          )}
          <button type="button" className="chip chip-button" onClick={onChooseWorkspace} title={workspace ?? undefined} data-testid="workspace-button">
            <Icon name="folder" size={14} />
            <span dir="ltr">{workspace ? (workspace.split(/[\\/]/).filter(Boolean).pop() ?? workspace) : t("workspace.none")}</span>
          </button>
          <label className="chip chip-button model-chip">
            {mark && <img className={mark.monochrome ? "mark mono" : "mark"} src={mark.src} alt="" width={14} height={14} />}
            <span data-testid="current-model" data-model={model ?? ""}>
              {model ? (labels[model] ?? model) : t("conversation.noModel")}
            </span>
            {models.length > 1 && (
              <select
                className="model-select"
                value={model ?? ""}
                disabled={state.running}
                aria-label={t("conversation.model")}
                onChange={(event) => {
                  setPicked({ sessionId: session?.session_id, model: event.target.value });
                  socket.current?.setModel(event.target.value);
                  recordUsage("model_select", modelProperties(event.target.value, Boolean(target?.machine)));
                }}
              >
                {models.map((id) => (
                  <option key={id} value={id}>
                    {labels[id] ?? id}
                  </option>
                ))}
              </select>
            )}
          </label>
          {state.usage.context > 0 && <UsageChip usage={state.usage} labels={labels} />}
        </Composer>
      </section>
      {session && rail.shown && (
        <ViewBoundary name="session-rail" resetKey={session.session_id}>
          <SessionRail
            overlay={rail.overlay}
            sessionId={session.session_id}
            model={model}
            persona={BUILT_IN_AGENTS.includes(agent) ? null : agent}
            teamIds={teamIds}
            boardVersion={boardVersion}
            artifactsStale={state.artifactsStale}
            onArtifactsReloaded={onArtifactsReloaded}
            onShow={onShowRail}
          />
        </ViewBoundary>
      )}
    </>
  );
}
