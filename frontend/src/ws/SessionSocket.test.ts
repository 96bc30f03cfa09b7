import { describe, expect, it } from "vitest";
import {
  OPENING_LIMIT_MS,
  SILENCE_CHECK_MS,
  SessionSocket,
  type SessionSocketHandlers,
  type SocketEnvironment,
  type SocketLike,
} from "./SessionSocket";
import type { ServerEvent } from "./frames";

class FakeSocket implements SocketLike {
  readyState = 0;
  sent: string[] = [];
  closedByPage = false;
  onopen: ((event: Event) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  constructor(
    readonly url: string,
    readonly protocols: string[],
  ) {}
  send(data: string) {
    this.sent.push(data);
  }
  close() {
    this.closedByPage = true;
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.(new Event("open"));
  }
  serverClose(code: number) {
    this.readyState = 3;
    this.onclose?.({ code } as CloseEvent);
  }
  frame(data: string) {
    this.onmessage?.({ data } as MessageEvent);
  }
}

function harness(handlers: Partial<SessionSocketHandlers> = {}, checkServer?: () => Promise<boolean>) {
  const sockets: FakeSocket[] = [];
  const timers: { run: () => void; ms: number; id: number; cleared: boolean; due: number }[] = [];
  const clock = { now: 0 };
  const env: SocketEnvironment = {
    now: () => clock.now,
    createSocket: (url, protocols) => {
      const socket = new FakeSocket(url, protocols);
      sockets.push(socket);
      return socket;
    },
    setTimer: (run, ms) => {
      timers.push({ run, ms, id: timers.length + 1, cleared: false, due: clock.now + ms });
      return timers.length;
    },
    clearTimer: (id) => {
      const timer = timers.find((t) => t.id === id);
      if (timer) timer.cleared = true;
    },
  };
  const events: ServerEvent[] = [];
  const opens: boolean[] = [];
  let refused = 0;
  const socket = new SessionSocket({
    sessionId: "s1",
    workspace: "/w",
    agent: "code",
    token: () => "a b",
    base: () => "ws://127.0.0.1:9",
    org: () => null,
    environment: env,
    checkServer,
    handlers: {
      onEvent: (e) => events.push(e),
      onOpen: (again) => opens.push(again),
      onRefused: () => refused++,
      ...handlers,
    },
  });
  const fireLastTimer = () => {
    const timer = timers.at(-1);
    if (!timer || timer.cleared) throw new Error("no pending timer");
    timer.run();
  };
  // The waits before reconnecting, without the liveness watch's timers.
  const reconnectWaits = () => timers.filter((t) => t.ms !== OPENING_LIMIT_MS && t.ms !== SILENCE_CHECK_MS);
  const pendingWatch = () => timers.filter((t) => !t.cleared && (t.ms === OPENING_LIMIT_MS || t.ms === SILENCE_CHECK_MS));
  return { socket, sockets, timers, clock, reconnectWaits, pendingWatch, events, opens, refused: () => refused, fireLastTimer, last: () => sockets.at(-1)! };
}

describe("SessionSocket", () => {
  it("connects at once with the address and subprotocols", () => {
    const h = harness();
    expect(h.sockets).toHaveLength(1);
    expect(h.last().url).toBe("ws://127.0.0.1:9/ws/session/s1?workspace=%2Fw&agent=code");
    expect(h.last().protocols).toEqual(["taskhand", "th.b64.YSBi"]);
  });

  it("queues messages while opening and sends them in order on open", () => {
    const h = harness();
    h.socket.userMessage({ text: "first" });
    h.socket.interrupt();
    expect(h.last().sent).toEqual([]);
    h.last().open();
    expect(h.last().sent.map((s) => JSON.parse(s))).toEqual([{ type: "user_message", text: "first" }, { type: "interrupt" }]);
    expect(h.opens).toEqual([false]);
  });

  it("drops messages while waiting to reconnect", () => {
    const h = harness();
    h.last().open();
    h.last().serverClose(1006);
    h.socket.retry();
    h.fireLastTimer();
    h.last().open();
    expect(h.last().sent).toEqual([]);
  });

  it("backs off 1, 2, 4, 8 then 15 s, and starts over after an open", () => {
    const h = harness();
    for (let i = 0; i < 6; i++) {
      h.last().serverClose(1006);
      h.fireLastTimer();
    }
    expect(h.reconnectWaits().map((t) => t.ms)).toEqual([1000, 2000, 4000, 8000, 15000, 15000]);
    h.last().open();
    h.last().serverClose(1001);
    expect(h.reconnectWaits().at(-1)!.ms).toBe(1000);
    h.fireLastTimer();
    h.last().open();
    expect(h.opens).toEqual([true, true]);
  });

  it("a 4403 close is final: no reconnect", () => {
    const h = harness();
    h.last().serverClose(4403);
    expect(h.timers.filter((t) => !t.cleared)).toHaveLength(0);
    expect(h.refused()).toBe(1);
    expect(h.socket.state).toBe("refused");
    h.socket.connect();
    expect(h.sockets).toHaveLength(1);
  });

  it("close cancels a pending reconnect and detaches the socket", () => {
    const h = harness();
    h.last().serverClose(1006);
    h.socket.close();
    expect(h.reconnectWaits()[0]?.cleared).toBe(true);
    const h2 = harness();
    h2.last().open();
    const socket = h2.last();
    h2.socket.close();
    expect(socket.closedByPage).toBe(true);
    expect(socket.onclose).toBeNull();
    expect(h2.socket.state).toBe("closed");
  });

  it("hands parsed frames to the view and ignores the rest", () => {
    const h = harness();
    h.last().open();
    h.last().frame("not json");
    h.last().frame('{"type":"assistant_delta","data":{"text":"Hi"}}');
    expect(h.events).toEqual([{ type: "assistant_delta", data: { text: "Hi" } }]);
  });

  it("allow anyway also sends the follow-up message", () => {
    const h = harness();
    h.last().open();
    h.socket.allowAnyway("web_fetch", undefined);
    expect(h.last().sent.map((s) => JSON.parse(s))).toEqual([
      { type: "allow_anyway", name: "web_fetch", arguments: {} },
      { type: "user_message", text: "I reviewed the blocked web_fetch action — go ahead with it exactly as proposed." },
    ]);
  });

  describe("a connection that stops answering without closing", () => {
    const flush = () => new Promise((done) => setTimeout(done, 0));
    const fireWatch = (h: ReturnType<typeof harness>) => {
      const [timer] = h.pendingWatch();
      if (!timer) throw new Error("no liveness timer");
      fire(h, timer);
    };
    const fire = (h: ReturnType<typeof harness>, timer: ReturnType<typeof harness>["timers"][number]) => {
      h.clock.now = Math.max(h.clock.now, timer.due);
      timer.cleared = true;
      timer.run();
    };

    it("counts the silence from the last frame of a stream, with one timer for the whole stream", async () => {
      const checks: number[] = [];
      const h = harness({}, async () => {
        checks.push(h.clock.now);
        return false;
      });
      h.last().open();
      h.last().frame('{"type":"turn_start","data":{}}');
      const armed = h.timers.length;
      for (let piece = 0; piece < 500; piece++) {
        h.clock.now += 12;
        h.last().frame('{"type":"assistant_delta","data":{"text":"x"}}');
      }
      expect(h.timers).toHaveLength(armed);
      fireWatch(h);
      expect(checks).toEqual([]);
      const rest = h.timers.at(-1)!;
      expect(rest.ms).toBe(6000);
      fire(h, rest);
      await flush();
      expect(checks).toEqual([16000]);
      expect(h.socket.state).toBe("waiting");
    });

    it("after a silence while a message waits for its answer, a failed check gives the socket up and reconnects", async () => {
      const checks: string[] = [];
      const undelivered: string[][] = [];
      const h = harness({ onUndelivered: (messages) => undelivered.push(messages.map((m) => m.text)) }, async () => {
        checks.push("health");
        return false;
      });
      h.last().open();
      expect(h.pendingWatch()).toHaveLength(0);
      h.socket.userMessage({ text: "answered" });
      h.last().frame('{"type":"turn_start","data":{}}');
      h.last().frame('{"type":"turn_done","data":{}}');
      h.socket.userMessage({ text: "hello?" });
      expect(h.pendingWatch().map((t) => t.ms)).toEqual([SILENCE_CHECK_MS]);
      const stale = h.last();
      fireWatch(h);
      await flush();
      expect(checks).toEqual(["health"]);
      // What went into the silent connection comes back to the view instead of vanishing.
      expect(undelivered).toEqual([["hello?"]]);
      expect(stale.closedByPage).toBe(true);
      expect(stale.onclose).toBeNull();
      expect(h.socket.state).toBe("waiting");
      expect(h.reconnectWaits().at(-1)!.ms).toBe(1000);
      h.fireLastTimer();
      h.last().open();
      expect(h.opens).toEqual([false, true]);
    });

    it("keeps the socket while the server answers the check, or a frame arrives during it", async () => {
      let answer = true;
      let release: (ok: boolean) => void = () => undefined;
      const h = harness({}, () => (answer ? Promise.resolve(true) : new Promise<boolean>((done) => (release = done))));
      h.last().open();
      h.last().frame('{"type":"turn_start","data":{}}');
      fireWatch(h);
      await flush();
      expect(h.socket.state).toBe("open");
      expect(h.pendingWatch()).toHaveLength(1);
      answer = false;
      fireWatch(h);
      h.last().frame('{"type":"assistant_delta","data":{"text":"x"}}');
      release(false);
      await flush();
      expect(h.socket.state).toBe("open");
    });

    it("does not watch an idle socket: no turn running and every message answered", () => {
      const h = harness({}, async () => false);
      h.last().open();
      h.socket.userMessage({ text: "hi" });
      h.last().frame('{"type":"turn_start","data":{}}');
      h.last().frame('{"type":"turn_done","data":{}}');
      expect(h.pendingWatch()).toHaveLength(0);
      h.last().frame('{"type":"ready","data":{"running":true}}');
      expect(h.pendingWatch()).toHaveLength(1);
    });

    it("gives up a handshake that hangs", () => {
      const h = harness();
      expect(h.pendingWatch().map((t) => t.ms)).toEqual([OPENING_LIMIT_MS]);
      const hanging = h.last();
      fireWatch(h);
      expect(hanging.closedByPage).toBe(true);
      expect(h.socket.state).toBe("waiting");
      h.fireLastTimer();
      expect(h.sockets).toHaveLength(2);
    });
  });
});
