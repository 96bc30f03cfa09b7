import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { createRoutine, deleteRoutine, finalizeRun, getRoutine, listRoutines, markRoutineSeen, runRoutine, updateRoutine } from "./automations";

afterEach(stopRecordingFetch);

const fields = { title: "T", prompt: "P", enabled: true, schedule: { every: "hour" as const, time: "09:00", weekday: 1 } };

describe("routine requests", () => {
  it.each([
    ["create", () => createRoutine(fields), "POST", `${TEST_BASE}/v1/automations`, fields],
    ["change, id encoded", () => updateRoutine("a/b", { title: "U" }), "PATCH", `${TEST_BASE}/v1/automations/a%2Fb`, { title: "U" }],
    ["delete", () => deleteRoutine("r1"), "DELETE", `${TEST_BASE}/v1/automations/r1`, undefined],
    ["seen, id as it is", () => markRoutineSeen("a b"), "POST", `${TEST_BASE}/v1/automations/a b/seen`, undefined],
    ["run", () => runRoutine("r1"), "POST", `${TEST_BASE}/v1/automations/r1/run`, undefined],
    ["finalize", () => finalizeRun("r1", "run 2"), "POST", `${TEST_BASE}/v1/automations/r1/runs/run%202/finalize`, undefined],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent.map(({ url, method, body }) => ({ url, method, body }))).toEqual([{ url, method, body }]);
  });

  const failing = [
    ["list", () => listRoutines()],
    ["create", () => createRoutine(fields)],
    ["read", () => getRoutine("r1")],
    ["change", () => updateRoutine("r1", {})],
    ["delete", () => deleteRoutine("r1")],
    ["seen", () => markRoutineSeen("r1")],
  ] as const;

  it.each(failing)("%s fails with Request failed on a failure status", async (_name, call) => {
    recordFetch([{ status: 500, body: { ok: true, error: "boom" } }]);
    await expect(call()).rejects.toThrow(/^Request failed$/);
  });

  it.each(failing)("%s fails with Request failed on ok false", async (_name, call) => {
    recordFetch([{ status: 200, body: { ok: false, error: "no" } }]);
    await expect(call()).rejects.toThrow(/^Request failed$/);
  });

  it.each([
    ["run", () => runRoutine("r1")],
    ["finalize", () => finalizeRun("r1", "x")],
  ])("%s hands back the reply as it is", async (_name, call) => {
    recordFetch([{ status: 409, body: { ok: false, error: "busy" } }]);
    await expect(call()).resolves.toEqual({ ok: false, error: "busy" });
  });

  it("lists the tasks and skips entries without an id", async () => {
    recordFetch([{ body: { tasks: [{ id: "r1", title: "Brief", schedule: { every: "week", time: "07:30", weekday: 5 }, unseen: true }, { title: "x" }] } }]);
    const [routine, ...rest] = await listRoutines();
    expect(rest).toEqual([]);
    expect(routine).toMatchObject({ id: "r1", title: "Brief", unseen: true, enabled: true, schedule: { every: "week", time: "07:30", weekday: 5 } });
  });
});
