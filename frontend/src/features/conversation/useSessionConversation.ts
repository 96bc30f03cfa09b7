import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { rememberSessionMachine } from "../../api/addresses";
import { getAttendance, getResolvedInboxCalls } from "../../api/conversation";
import type { JsonObject } from "../../api/json";
import { getSessionMessages } from "../../api/sessions";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import type { OutgoingAttachment, UserMessageInput } from "../../ws/clientMessages";
import { SessionSocket } from "../../ws/SessionSocket";
import { singleFlight } from "../../lib/singleFlight";
import type { TurnOutcome } from "./conversationState";
import { createConversationStore, useOutline, type StreamSource } from "./conversationStore";
import { shownText } from "./composerRules";
import { restoreDraft } from "./drafts";
import { keyText } from "./texts";
import { createDeltaBatcher } from "./deltaBatcher";
import { outcomeOfEvent, recordTurnOutcome } from "./turnOutcomes";
import { recordTurnUsage } from "../usage/usageReports";

export const INBOX_POLL_MS = 4000;
// How long a socket may be away before the view says it is disconnected: a reconnect that
// succeeds at once stays unseen.
export const DISCONNECTED_AFTER_MS = 2000;

export interface PendingMessage {
  text: string;
  attachments: OutgoingAttachment[];
  model?: string;
  skill?: string;
}

// A first message written before its session's socket existed waits here for the open.
const firstMessages = new Map<string, PendingMessage>();

export function queueFirstMessage(sessionId: string, message: PendingMessage): void {
  firstMessages.set(sessionId, message);
}

export interface SessionTarget {
  sessionId: string;
  workspace: string | null;
  agent: string;
  machine: string | null;
}

export function imagesOf(attachments: readonly OutgoingAttachment[]): string[] {
  return attachments.flatMap((a) => (a.kind === "image" && a.data_url ? [a.data_url] : []));
}

export function filesOf(attachments: readonly OutgoingAttachment[]): string[] {
  return attachments.filter((a) => a.kind !== "image").map((a) => a.name);
}

/**
 * The open session's socket and the conversation it streams. `onMessageReturned` hears of a
 * message that went back to the composer: a first message whose socket closed before it ever
 * opened, or messages sent into a connection that had stopped answering.
 */
export function useSessionConversation(
  target: SessionTarget | null,
  history: readonly JsonObject[],
  onTurnDone: () => void,
  /** The workspace the server reports for a socket opened without one. */
  onServerWorkspace: (path: string) => void = () => undefined,
  onMessageReturned: () => void = () => undefined,
) {
  const [store] = useState(createConversationStore);
  const state = useOutline(store);
  const dispatch = store.dispatch;
  const socketRef = useRef<SessionSocket | null>(null);
  const pollInbox = useRef<() => void>(() => undefined);
  const turnDone = useRef(onTurnDone);
  const serverWorkspace = useRef(onServerWorkspace);
  const messageReturned = useRef(onMessageReturned);
  useEffect(() => {
    turnDone.current = onTurnDone;
    serverWorkspace.current = onServerWorkspace;
    messageReturned.current = onMessageReturned;
  });

  const sessionId = target?.sessionId;
  // Before the paint, so a session that has a history never shows as empty for a frame.
  useLayoutEffect(() => {
    dispatch({ type: "reset" });
  }, [sessionId, dispatch]);
  useLayoutEffect(() => {
    dispatch({ type: "history", messages: history });
  }, [history, dispatch]);

  const workspace = target?.workspace ?? null;
  const agent = target?.agent ?? "";
  const machine = target?.machine ?? null;

  useEffect(() => {
    if (!sessionId) return;
    rememberSessionMachine(sessionId, machine);
    dispatch({ type: "connection", connected: false });
    // Reads started for this socket are dropped once the view has moved to another session.
    let current = true;
    let outcome: TurnOutcome | undefined;
    // A new socket for the session ends the refusal note of the one before.
    dispatch({ type: "refused", refused: false });
    // A socket that is not open after a short moment shows the view as disconnected.
    let downTimer: number | undefined;
    const markDownSoon = () => {
      window.clearTimeout(downTimer);
      downTimer = window.setTimeout(() => dispatch({ type: "connection-down" }), DISCONNECTED_AFTER_MS);
    };
    markDownSoon();
    const giveBack = (messages: readonly UserMessageInput[]) => {
      if (messages.length === 0) return;
      restoreDraft(sessionId, {
        text: messages.map((m) => m.text).join("\n"),
        attachments: messages.flatMap((m) => m.attachments ?? []),
        skill: messages.find((m) => m.skill)?.skill,
      });
      messageReturned.current();
    };
    const returnFirstMessage = () => {
      const first = firstMessages.get(sessionId);
      if (!first) return;
      firstMessages.delete(sessionId);
      giveBack([first]);
    };
    const batch = createDeltaBatcher((event) => dispatch({ type: "event", event }));
    const socket = new SessionSocket({
      sessionId,
      workspace,
      agent,
      machine,
      handlers: {
        onEvent: (event) => {
          batch.push(event);
          if (event.type === "turn_start") outcome = undefined;
          outcome = outcomeOfEvent(event.type) ?? outcome;
          recordTurnUsage(event, outcome);
          if (event.type === "turn_done") {
            if (outcome) recordTurnOutcome(sessionId, outcome);
            turnDone.current();
          }
          if (event.type === "memory_saved") sendWindowEvent(WINDOW_EVENTS.memoryChanged);
          // Read from this socket's own event, so a session switched away from cannot hand on its workspace.
          if (event.type === "ready" && !workspace && typeof event.data.workspace === "string" && event.data.workspace) {
            serverWorkspace.current(event.data.workspace);
          }
        },
        onOpen: (reconnected) => {
          window.clearTimeout(downTimer);
          dispatch({ type: "connection", connected: true });
          if (reconnected) {
            // A re-read that fails is not an empty history: the conversation shown stays.
            void getSessionMessages(sessionId).then(
              (messages) => current && dispatch({ type: "history", messages }),
              () => current && dispatch({ type: "notice", lines: [keyText("conv.historyKept")] }),
            );
            pollInbox.current();
            return;
          }
          const first = firstMessages.get(sessionId);
          if (!first) return;
          firstMessages.delete(sessionId);
          dispatch({ type: "local-user", text: shownText(first.text, first.skill), images: imagesOf(first.attachments), files: filesOf(first.attachments) });
          socket.userMessage(first);
        },
        onClose: () => {
          dispatch({ type: "connection", connected: false });
          markDownSoon();
          returnFirstMessage();
        },
        onRefused: () => dispatch({ type: "refused", refused: true }),
        // Sent into a connection that had stopped answering: back to the composer, not lost.
        onUndelivered: giveBack,
      },
    });
    socketRef.current = socket;
    return () => {
      current = false;
      window.clearTimeout(downTimer);
      batch.cancel();
      socket.close();
      if (socketRef.current === socket) socketRef.current = null;
    };
  }, [sessionId, workspace, agent, machine, dispatch]);

  // Requests answered from the inbox elsewhere disappear here too.
  useEffect(() => {
    if (!sessionId) return;
    let live = true;
    // The next re-read starts only once both parts of the last one have answered or failed.
    const poll = singleFlight(() =>
      Promise.allSettled([
        getAttendance(sessionId).then((attendance) => live && dispatch({ type: "attendance", attendance })),
        getResolvedInboxCalls(sessionId).then((callIds) => live && dispatch({ type: "resolved", callIds })),
      ]),
    );
    poll();
    pollInbox.current = poll.again;
    const timer = window.setInterval(poll, INBOX_POLL_MS);
    return () => {
      live = false;
      pollInbox.current = () => undefined;
      window.clearInterval(timer);
    };
  }, [sessionId, dispatch]);

  return { state, dispatch, socket: socketRef, stream: store as StreamSource };
}
