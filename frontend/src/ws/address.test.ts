import { describe, expect, it } from "vitest";
import { eventsSocketUrl, sessionSocketUrl, socketProtocols, tokenProtocol } from "./address";
import { reconnectDelay } from "./backoff";
import { parseServerFrame } from "./frames";

describe("socket authentication", () => {
  it.each([
    ["the shell's hexadecimal token passes unchanged", "0123456789abcdef".repeat(4), "0123456789abcdef".repeat(4)],
    ["every HTTP token symbol passes unchanged", "a!#$%&'*+-.^_`|~9", "a!#$%&'*+-.^_`|~9"],
    ["a blank forces Base64url without padding", "a b", "th.b64.YSBi"],
    ["'+' and '/' become '-' and '_'", "\u00fb\u00ff?", "th.b64.-_8_"],
    ["a Latin-1 character is one byte", "é", "th.b64.6Q"],
  ])("%s", (_what, token, expected) => {
    expect(tokenProtocol(token)).toBe(expected);
  });

  it("offers taskhand then the token, or nothing without a token", () => {
    expect(socketProtocols("tok")).toEqual(["taskhand", "tok"]);
    expect(socketProtocols("")).toEqual([]);
  });
});

describe("socket addresses", () => {
  const base = "ws://127.0.0.1:8765";
  it.each([
    ["local", null, `${base}/ws/session/s1?workspace=%2Fhome%2Fme%2Fa%20b&agent=code`],
    ["remote machine", "m7", `${base}/ws/machines/m7/p/ws/session/s1?workspace=%2Fhome%2Fme%2Fa%20b&agent=code`],
    ["cloud machine", "cloud:7", `${base}/ws/cloud/machines/7/p/ws/session/s1?workspace=%2Fhome%2Fme%2Fa%20b&agent=code`],
  ])("a %s session", (_what, machine, expected) => {
    expect(sessionSocketUrl({ base, sessionId: "s1", workspace: "/home/me/a b", agent: "code", machine })).toBe(expected);
  });

  it("an empty workspace stays empty and the organisation follows the agent with '&'", () => {
    expect(sessionSocketUrl({ base, sessionId: "s1", workspace: null, agent: "helpjob", org: "org 1" })).toBe(
      `${base}/ws/session/s1?workspace=&agent=helpjob&org=org%201`,
    );
  });

  it("the events address takes the organisation after '?'", () => {
    expect(eventsSocketUrl(base, "o/2")).toBe(`${base}/ws/events?org=o%2F2`);
    expect(eventsSocketUrl(base, null)).toBe(`${base}/ws/events`);
  });
});

describe("reconnect waits", () => {
  it("double from one second to eight, then stay at fifteen", () => {
    expect([1, 2, 3, 4, 5, 6, 20].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 15000, 15000, 15000]);
  });
});

describe("server frames", () => {
  it.each([
    ["a typed event", '{"type":"assistant_delta","data":{"text":"hi"}}', { type: "assistant_delta", data: { text: "hi" } }],
    ["missing data reads as empty", '{"type":"turn_done"}', { type: "turn_done", data: {} }],
    ["data that is not an object reads as empty", '{"type":"ready","data":[1]}', { type: "ready", data: {} }],
    ["not JSON", "hello", null],
    ["no type", '{"data":{}}', null],
    ["a JSON list", "[1,2]", null],
  ])("%s", (_what, raw, expected) => {
    expect(parseServerFrame(raw)).toEqual(expected);
  });
});
