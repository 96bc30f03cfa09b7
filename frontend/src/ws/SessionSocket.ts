import { getHealth } from "../api/service";
import { apiToken } from "../shell/globals";
import { currentOrganisation, currentWsBase, sessionSocketUrl, socketProtocols } from "./address";
import { reconnectDelay } from "./backoff";
import * as msg from "./clientMessages";
import { parseServerFrame, type ServerEvent } from "./frames";

export const REFUSED_CLOSE_CODE = 4403;
// A connection can stop answering without closing. While the page waits for the server (a turn
// runs, or a message has had no answer) and nothing arrives for this long, it asks GET
// /v1/health; when that fails within its own limit the socket is given up and reconnected.
export const SILENCE_CHECK_MS = 10_000;
export const HEALTH_CHECK_LIMIT_MS = 3_000;
// An opening handshake that hangs this long is given up the same way.
export const OPENING_LIMIT_MS = 10_000;
const ABANDONED_CLOSE_CODE = 1006;

const serverAnswers = () => getHealth(HEALTH_CHECK_LIMIT_MS).then(() => true, () => false);

/** The part of a browser WebSocket the page uses, so tests can stand in for it. */
export interface SocketLike {
  readyState: number;
  onopen: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

const CONNECTING = 0;
const OPEN = 1;

export interface SocketEnvironment {
  createSocket: (url: string, protocols: string[]) => SocketLike;
  setTimer: (run: () => void, ms: number) => number;
  clearTimer: (id: number) => void;
  /** Milliseconds on a clock that only moves forward. */
  now: () => number;
}

export const browserEnvironment: SocketEnvironment = {
  createSocket: (url, protocols) => new WebSocket(url, protocols),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (id) => window.clearTimeout(id),
  now: () => performance.now(),
};

export interface SessionSocketHandlers {
  onEvent: (event: ServerEvent) => void;
  onOpen?: (reconnected: boolean) => void;
  onClose?: () => void;
  onRefused?: () => void;
  /** User messages sent on a socket given up before anything came back after them. */
  onUndelivered?: (messages: msg.UserMessageInput[]) => void;
}

export interface SessionSocketOptions {
  sessionId: string;
  workspace: string | null;
  agent: string;
  machine?: string | null;
  handlers: SessionSocketHandlers;
  /** Read at every connect: cloud-mode sign-in may set the token later. */
  token?: () => string;
  base?: () => string;
  org?: () => string | null;
  environment?: SocketEnvironment;
  /** Asks whether the server still answers; GET /v1/health by default. */
  checkServer?: () => Promise<boolean>;
}

export type SessionSocketState = "opening" | "open" | "waiting" | "refused" | "closed";

export class SessionSocket {
  private socket: SocketLike | null = null;
  private outbox: string[] = [];
  private closesSinceOpen = 0;
  private hadClose = false;
  private timer: number | null = null;
  private closed = false;
  private refused = false;
  private readonly env: SocketEnvironment;
  // Liveness: a turn the server said is running, a message without an answer since, and the
  // timer that checks the server after a silence (or gives up a handshake that hangs).
  private turnRunning = false;
  private awaitingAnswer = false;
  private framesSeen = 0;
  // Silence counts from the last frame, or from the last message sent.
  private quietSince = 0;
  private watchingSilence = false;
  private unanswered: msg.UserMessageInput[] = [];
  private watchTimer: number | null = null;

  constructor(private readonly options: SessionSocketOptions) {
    this.env = options.environment ?? browserEnvironment;
    this.connect();
  }

  get state(): SessionSocketState {
    if (this.closed) return "closed";
    if (this.refused) return "refused";
    if (this.timer !== null) return "waiting";
    return this.socket?.readyState === OPEN ? "open" : "opening";
  }

  url(): string {
    const { sessionId, workspace, agent, machine } = this.options;
    return sessionSocketUrl({
      base: (this.options.base ?? currentWsBase)(),
      sessionId,
      workspace,
      agent,
      machine,
      org: (this.options.org ?? currentOrganisation)(),
    });
  }

  connect(): void {
    if (this.closed || this.refused) return;
    this.timer = null;
    const socket = this.env.createSocket(this.url(), socketProtocols((this.options.token ?? apiToken)()));
    this.socket = socket;
    this.turnRunning = this.awaitingAnswer = false;
    this.unanswered = [];
    this.watch(OPENING_LIMIT_MS, () => this.abandon(socket));
    socket.onopen = () => {
      this.stopWatch();
      this.closesSinceOpen = 0;
      this.flush();
      this.options.handlers.onOpen?.(this.hadClose);
    };
    socket.onmessage = (event) => {
      this.framesSeen++;
      this.quietSince = this.env.now();
      this.awaitingAnswer = false;
      this.unanswered = [];
      const parsed = parseServerFrame(event.data);
      if (parsed) this.noteTurn(parsed);
      this.watchSilence();
      if (parsed) this.options.handlers.onEvent(parsed);
    };
    socket.onerror = () => undefined;
    socket.onclose = (event) => this.handleClose(event.code);
  }

  private noteTurn(event: ServerEvent): void {
    if (event.type === "turn_start") this.turnRunning = true;
    else if (event.type === "turn_done") this.turnRunning = false;
    else if (event.type === "ready" && typeof event.data.running === "boolean") this.turnRunning = event.data.running;
  }

  private watch(ms: number, run: () => void): void {
    this.stopWatch();
    this.watchTimer = this.env.setTimer(() => {
      this.watchTimer = null;
      this.watchingSilence = false;
      run();
    }, ms);
  }

  private stopWatch(): void {
    if (this.watchTimer !== null) this.env.clearTimer(this.watchTimer);
    this.watchTimer = null;
    this.watchingSilence = false;
  }

  // Arms the silence check while the page waits for the server, and only then. A stream of
  // frames keeps the armed timer: when it fires early it waits out the rest of the silence,
  // so a reply in thousands of pieces does not set a timer per piece.
  private watchSilence(): void {
    const socket = this.socket;
    if (!socket || socket.readyState !== OPEN || !(this.turnRunning || this.awaitingAnswer)) {
      this.stopWatch();
      return;
    }
    if (this.watchingSilence) return;
    this.watchSilenceFor(SILENCE_CHECK_MS, socket);
  }

  private watchSilenceFor(ms: number, socket: SocketLike): void {
    this.watch(ms, () => {
      const quietFor = this.env.now() - this.quietSince;
      if (quietFor < SILENCE_CHECK_MS) this.watchSilenceFor(SILENCE_CHECK_MS - quietFor, socket);
      else void this.checkSilence(socket);
    });
    this.watchingSilence = true;
  }

  private async checkSilence(socket: SocketLike): Promise<void> {
    const seen = this.framesSeen;
    const answers = await (this.options.checkServer ?? serverAnswers)();
    if (socket !== this.socket) return;
    // A frame during the check proves the connection alive, whatever the check said.
    if (answers || this.framesSeen !== seen) this.watchSilence();
    else this.abandon(socket);
  }

  /** Gives up a socket that stopped answering: its close may never come, so the page does not wait for it. */
  private abandon(socket: SocketLike): void {
    if (socket !== this.socket) return;
    socket.onopen = socket.onclose = socket.onmessage = socket.onerror = null;
    try {
      socket.close();
    } catch {
      // A socket in any state can be dropped; the reconnect below does not depend on it.
    }
    const undelivered = this.unanswered;
    this.unanswered = [];
    if (undelivered.length > 0) this.options.handlers.onUndelivered?.(undelivered);
    this.handleClose(ABANDONED_CLOSE_CODE);
  }

  private handleClose(code: number): void {
    this.socket = null;
    this.outbox = [];
    this.stopWatch();
    if (this.closed) return;
    this.hadClose = true;
    this.options.handlers.onClose?.();
    if (code === REFUSED_CLOSE_CODE) {
      this.refused = true;
      this.options.handlers.onRefused?.();
      return;
    }
    this.closesSinceOpen++;
    this.timer = this.env.setTimer(() => this.connect(), reconnectDelay(this.closesSinceOpen));
  }

  send(message: msg.ClientMessage): void {
    const socket = this.socket;
    if (!socket || this.closed) return;
    const text = JSON.stringify(message);
    if (socket.readyState === OPEN) {
      socket.send(text);
      this.awaitAnswer();
    } else if (socket.readyState === CONNECTING) this.outbox.push(text);
  }

  flush(): void {
    const socket = this.socket;
    if (!socket || socket.readyState !== OPEN) return;
    const queued = this.outbox;
    this.outbox = [];
    for (const text of queued) socket.send(text);
    if (queued.length > 0) this.awaitAnswer();
  }

  // Something went out: the page now waits for the server, and silence counts from here.
  private awaitAnswer(): void {
    this.awaitingAnswer = true;
    this.quietSince = this.env.now();
    this.watchSilence();
  }

  close(): void {
    this.closed = true;
    if (this.timer !== null) this.env.clearTimer(this.timer);
    this.timer = null;
    this.stopWatch();
    const socket = this.socket;
    this.socket = null;
    this.outbox = [];
    if (!socket) return;
    socket.onopen = socket.onclose = socket.onmessage = socket.onerror = null;
    socket.close();
  }

  userMessage(input: msg.UserMessageInput): void {
    if (this.socket?.readyState === OPEN) this.unanswered.push(input);
    this.send(msg.userMessage(input));
  }
  approve(decision: msg.ApprovalDecision): void {
    this.send(msg.approval(decision));
  }
  allowAnyway(name: string, args: Record<string, unknown> | undefined): void {
    this.send(msg.allowAnyway(name, args));
    this.send(msg.userMessage({ text: msg.allowAnywayFollowUp(name) }));
  }
  respondDirectory(granted: boolean, writable: boolean, path?: string): void {
    this.send(msg.directoryResponse(granted, writable, path));
  }
  respondTool(approved: boolean): void {
    this.send(msg.toolResponse(approved));
  }
  respondPlan(approved: boolean, mode?: string, feedback?: string): void {
    this.send(msg.planResponse(approved, mode, feedback));
  }
  respondTeam(answer: msg.TeamAnswer): void {
    this.send(msg.teamResponse(answer));
  }
  respondConnector(approved: boolean): void {
    this.send(msg.connectorResponse(approved));
  }
  respondItems(approved: boolean, feedback?: string): void {
    this.send(msg.itemsResponse(approved, feedback));
  }
  respondQuestion(answer: string): void {
    this.send(msg.questionResponse(answer));
  }
  interrupt(): void {
    this.send(msg.interrupt());
  }
  retry(): void {
    this.send(msg.retry());
  }
  setMode(mode: string): void {
    this.send(msg.setMode(mode));
  }
  setModel(model: string): void {
    this.send(msg.setModel(model));
  }
}
