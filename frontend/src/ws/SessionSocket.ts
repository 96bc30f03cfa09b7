import { apiToken } from "../shell/globals";
import { currentOrganisation, currentWsBase, sessionSocketUrl, socketProtocols } from "./address";
import { reconnectDelay } from "./backoff";
import * as msg from "./clientMessages";
import { parseServerFrame, type ServerEvent } from "./frames";

export const REFUSED_CLOSE_CODE = 4403;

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
}

export const browserEnvironment: SocketEnvironment = {
  createSocket: (url, protocols) => new WebSocket(url, protocols),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (id) => window.clearTimeout(id),
};

export interface SessionSocketHandlers {
  onEvent: (event: ServerEvent) => void;
  onOpen?: (reconnected: boolean) => void;
  onClose?: () => void;
  onRefused?: () => void;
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
    socket.onopen = () => {
      this.closesSinceOpen = 0;
      this.flush();
      this.options.handlers.onOpen?.(this.hadClose);
    };
    socket.onmessage = (event) => {
      const parsed = parseServerFrame(event.data);
      if (parsed) this.options.handlers.onEvent(parsed);
    };
    socket.onerror = () => undefined;
    socket.onclose = (event) => this.handleClose(event.code);
  }

  private handleClose(code: number): void {
    this.socket = null;
    this.outbox = [];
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
    if (socket.readyState === OPEN) socket.send(text);
    else if (socket.readyState === CONNECTING) this.outbox.push(text);
  }

  flush(): void {
    const socket = this.socket;
    if (!socket || socket.readyState !== OPEN) return;
    const queued = this.outbox;
    this.outbox = [];
    for (const text of queued) socket.send(text);
  }

  close(): void {
    this.closed = true;
    if (this.timer !== null) this.env.clearTimer(this.timer);
    this.timer = null;
    const socket = this.socket;
    this.socket = null;
    this.outbox = [];
    if (!socket) return;
    socket.onopen = socket.onclose = socket.onmessage = socket.onerror = null;
    socket.close();
  }

  userMessage(input: msg.UserMessageInput): void {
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
