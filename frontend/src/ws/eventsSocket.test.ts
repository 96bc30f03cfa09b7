import { afterEach, describe, expect, it } from "vitest";
import { openEventsSocket } from "./eventsSocket";
import type { SocketEnvironment, SocketLike } from "./SessionSocket";

afterEach(() => {
  delete window.__HELPMATE_WS__;
  delete window.__HELPMATE_API_TOKEN__;
});

describe("events socket", () => {
  it("reopens 5 s after every close until stopped, and skips frames that are not JSON", () => {
    window.__HELPMATE_WS__ = "ws://127.0.0.1:9";
    window.__HELPMATE_API_TOKEN__ = "tok";
    const sockets: (SocketLike & { url: string; protocols: string[] })[] = [];
    const timers: { run: () => void; ms: number }[] = [];
    const env: SocketEnvironment = {
      createSocket: (url, protocols) => {
        const socket = { url, protocols, readyState: 1, onopen: null, onclose: null, onmessage: null, onerror: null, send: () => undefined, close: () => undefined };
        sockets.push(socket);
        return socket;
      },
      setTimer: (run, ms) => timers.push({ run, ms }),
      clearTimer: () => undefined,
      now: () => 0,
    };
    const seen: string[] = [];
    const stop = openEventsSocket((event) => seen.push(event.type), env);
    expect(sockets[0]?.url).toBe("ws://127.0.0.1:9/ws/events");
    expect(sockets[0]?.protocols).toEqual(["taskhand", "tok"]);
    sockets[0]?.onmessage?.({ data: "nope" } as MessageEvent);
    sockets[0]?.onmessage?.({ data: '{"type":"automation_run_started","data":{}}' } as MessageEvent);
    expect(seen).toEqual(["automation_run_started"]);
    sockets[0]?.onclose?.({ code: 1006 } as CloseEvent);
    expect(timers.map((t) => t.ms)).toEqual([5000]);
    timers[0]?.run();
    expect(sockets).toHaveLength(2);
    stop();
    expect(sockets[1]?.onclose).toBeNull();
  });
});
