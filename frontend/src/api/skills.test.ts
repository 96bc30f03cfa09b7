import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearSessionMachinesForTesting, rememberSessionMachine } from "./addresses";
import * as skills from "./skills";

const BASE = "http://127.0.0.1:4321";
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  window.__HELPMATE_HTTP__ = BASE;
  fetchMock = vi.fn(async () => new Response(JSON.stringify({ ok: true, token: "tok_1", skills: [] }), { status: 200 }));
  vi.stubGlobal("fetch", fetchMock);
});

afterEach(() => {
  vi.unstubAllGlobals();
  clearSessionMachinesForTesting();
  delete window.__HELPMATE_HTTP__;
});

function sent(): { url: string; method: string; body: unknown } {
  const [url, init] = fetchMock.mock.calls.at(-1) as [string, RequestInit];
  return { url, method: init.method ?? "GET", body: typeof init.body === "string" ? JSON.parse(init.body) : undefined };
}

describe("skills requests", () => {
  it.each<[string, () => Promise<unknown>, { url: string; method: string; body: unknown }]>([
    ["list on a machine for a workspace", () => skills.listSkills({ machine: "m-1", workspace: "/w s" }), {
      url: `${BASE}/v1/machines/m-1/p/v1/skills?workspace=%2Fw%20s`, method: "GET", body: undefined }],
    ["create locally", () => skills.createSkill({ name: "brief", body: "x" }), {
      url: `${BASE}/v1/skills`, method: "POST", body: { name: "brief", body: "x" } }],
    ["change on a cloud machine", () => skills.changeSkill("a/b", { description: "d" }, "cloud:7"), {
      url: `${BASE}/v1/cloud/machines/7/p/v1/skills/a%2Fb`, method: "PATCH", body: { description: "d" } }],
    ["reveal is always local", () => skills.revealSkill("brief"), {
      url: `${BASE}/v1/skills/brief/reveal`, method: "POST", body: {} }],
    ["delete with the workspace", () => skills.deleteSkill("brief", { workspace: "/w" }), {
      url: `${BASE}/v1/skills/brief?workspace=%2Fw`, method: "DELETE", body: undefined }],
    ["upload sends the bytes in Base64", () => skills.uploadSkill({ name: "s.zip", bytes: new Uint8Array([0, 255, 16]) }), {
      url: `${BASE}/v1/skills/upload`, method: "POST", body: { data_b64: "AP8Q", filename: "s.zip" } }],
    ["confirm defaults to the global scope", () => skills.confirmSkillUpload("tok_1"), {
      url: `${BASE}/v1/skills/upload/confirm`, method: "POST", body: { token: "tok_1", scope: "global", workspace: null } }],
    ["confirm into a workspace", () => skills.confirmSkillUpload("tok_1", { scope: "workspace", workspace: "/w" }), {
      url: `${BASE}/v1/skills/upload/confirm`, method: "POST", body: { token: "tok_1", scope: "workspace", workspace: "/w" } }],
  ])("%s", async (_, call, expected) => {
    await call();
    expect(sent()).toEqual(expected);
  });

  it("reads a session's skills from the machine that holds the session", async () => {
    rememberSessionMachine("r_1", "m-atlas");
    fetchMock.mockResolvedValueOnce(new Response(JSON.stringify({ skills: [{ name: "deploy", description: "Ships it" }, "lint", { title: "no name" }] })));
    const list = await skills.listSessionSkills("r_1");
    expect(sent().url).toBe(`${BASE}/v1/machines/m-atlas/p/v1/sessions/r_1/skills`);
    expect(list.map((s) => [s.name, s.description])).toEqual([["deploy", "Ships it"], ["lint", undefined]]);
  });

  it("gives the upload token only when the server named one", async () => {
    fetchMock.mockResolvedValueOnce(new Response(JSON.stringify({ ok: false, error: "not a skill" }), { status: 400 }));
    const upload = await skills.uploadSkill({ name: "x.txt", bytes: new Uint8Array(3) });
    expect(upload).toEqual({ token: undefined, reply: { ok: false, error: "not a skill" } });
  });
});
