import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearSessionMachinesForTesting, rememberSessionMachine } from "./addresses";
import { getBoardAttachment, getBoardItem, readBoard, transitionItem } from "./board";
import { readTeamSummary, getTeamSummary } from "./teams";
import { addRoot, removeRoot, setConnection, readConnections } from "./sessionAccess";
import { revealArtifact } from "./artifacts";
import { getProjectMenu } from "./sessionProject";

const BASE = "http://127.0.0.1:4321";
let fetchMock: ReturnType<typeof vi.fn>;
const reply = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

beforeEach(() => {
  window.__HELPMATE_HTTP__ = BASE;
  fetchMock = vi.fn(async () => reply({ ok: true, roots: [] }));
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
  clearSessionMachinesForTesting();
  delete window.__HELPMATE_HTTP__;
});

const last = () => {
  const [url, init] = fetchMock.mock.calls.at(-1) as [string, RequestInit];
  return { url, method: init.method ?? "GET", body: typeof init.body === "string" ? JSON.parse(init.body) : undefined };
};

describe("team summary", () => {
  const full = { items: [], workers: [], lead: {}, totals: {}, counts: {} };
  it.each([
    ["the full shape", full, true],
    ["workers not a list", { ...full, workers: {} }, false],
    ["lead missing", { items: [], workers: [], totals: {}, counts: {} }, false],
    ["counts a list", { ...full, counts: [] }, false],
    ["totals null", { ...full, totals: null }, false],
    ["not an object", [full], false],
  ])("%s", (_, body, shown) => {
    expect(readTeamSummary(body) !== null).toBe(shown);
  });

  it("fails with the fixed text on a bad shape or a failure status", async () => {
    fetchMock.mockResolvedValueOnce(reply({ items: [] }));
    await expect(getTeamSummary("s1", "t1")).rejects.toThrow("Team summary unavailable");
    fetchMock.mockResolvedValueOnce(reply(full, 500));
    await expect(getTeamSummary("s1", "t1")).rejects.toThrow("Team summary unavailable");
  });
});

describe("session pane requests", () => {
  it("go through the session's machine", async () => {
    rememberSessionMachine("abc", "cloud:7");
    await transitionItem("abc", "it 1", "done");
    expect(last()).toEqual({
      url: `${BASE}/v1/cloud/machines/7/p/v1/sessions/abc/board/transition`,
      method: "POST",
      body: { item: "it 1", to: "done", comment: "" },
    });
    await revealArtifact("abc", "out/report.md");
    expect(last().body).toEqual({ path: "out/report.md", mode: "reveal" });
  });

  it("put board item ids and project kinds into the query as they are", async () => {
    await getBoardItem("s1", "T-1");
    expect(last().url).toBe(`${BASE}/v1/sessions/s1/board/item?id=T-1`);
    await getProjectMenu("s1", "repo");
    expect(last().url).toBe(`${BASE}/v1/sessions/s1/project-menu?kind=repo`);
  });

  it("send clear only when asked", async () => {
    await setConnection("s1", "github", true);
    expect(last().body).toEqual({ connector: "github", enabled: true });
    await setConnection("s1", "github", false, true);
    expect(last().body).toEqual({ connector: "github", enabled: false, clear: true });
  });

  it("fail a roots change with the server's error or the default text", async () => {
    fetchMock.mockResolvedValueOnce(reply({ ok: false, error: "outside the home folder" }, 400));
    await expect(addRoot("s1", "/etc", true)).rejects.toThrow("outside the home folder");
    fetchMock.mockResolvedValueOnce(reply({ ok: false }));
    await expect(removeRoot("s1", "/w")).rejects.toThrow("could not update directories");
    fetchMock.mockResolvedValueOnce(reply({ ok: true, roots: [{ path: "/w", writable: true }, "/r"] }));
    await expect(removeRoot("s1", "/x y")).resolves.toEqual([{ path: "/w", writable: true }, { path: "/r", writable: false }]);
    expect(last()).toMatchObject({ url: `${BASE}/v1/sessions/s1/roots?path=%2Fx%20y`, method: "DELETE" });
  });

  it("gives no attachment for a failure status", async () => {
    fetchMock.mockResolvedValueOnce(new Response("gone", { status: 404 }));
    await expect(getBoardAttachment("s1", "a.png")).resolves.toBeNull();
  });
});

describe("board and connection replies", () => {
  it("orders the board by its states, else by the states its items are in", () => {
    const items = [{ id: 1, title: "A", state: "doing" }, { id: "b", title: "B", status: "todo" }, { title: "no id" }];
    expect(readBoard({ items })).toMatchObject({ states: ["doing", "todo"], items: [{ id: "1", state: "doing" }, { id: "b", state: "todo" }] });
    expect(readBoard({ items, states: ["todo", "doing", "done"] }).states).toEqual(["todo", "doing", "done"]);
  });

  it("reads switches as a list or as a map", () => {
    expect(readConnections({ connections: { github: true, slack: false } })).toEqual([
      { connector: "github", enabled: true },
      { connector: "slack", enabled: false },
    ]);
    expect(readConnections({ connections: [{ connector: "gmail", enabled: true }, { name: "drive" }, 3] })).toEqual([
      { connector: "gmail", enabled: true },
      { connector: "drive", enabled: false },
    ]);
  });
});
