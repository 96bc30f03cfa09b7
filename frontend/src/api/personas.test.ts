import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { deletePersona, enablePersona, exportPersona, installPersona, personaMediaUrl, savePersona, setPersonaConnection } from "./personas";

let changes = 0;
const count = () => void changes++;
beforeEach(() => {
  changes = 0;
  window.addEventListener("helpmate:personas-changed", count);
});
afterEach(() => {
  window.removeEventListener("helpmate:personas-changed", count);
  stopRecordingFetch();
});

const M = `${TEST_BASE}/v1/machines/m-1/p`;
const draft = { id: "a/b", name: "A", description: "", instructions: "", requires_folder: false };

describe("persona requests", () => {
  it.each([
    ["save, id encoded, on the machine", () => savePersona(draft, "m-1"), "POST", `${M}/v1/personas/a%2Fb`, draft],
    ["delete", () => deletePersona("x", "m-1"), "DELETE", `${M}/v1/personas/x`, undefined],
    ["export, always local", () => exportPersona("x", "/tmp/out"), "POST", `${TEST_BASE}/v1/personas/x/export`, { dir: "/tmp/out" }],
    ["a connection", () => setPersonaConnection("x", "gmail", true, "m-1"), "POST", `${M}/v1/personas/x/connections`, { connector: "gmail", enabled: true }],
    ["enable", () => enablePersona("x", false), "POST", `${TEST_BASE}/v1/personas/x/enable`, { enabled: false }],
    ["install", () => installPersona({ filename: "p.zip", data_b64: "AA==" }), "POST", `${TEST_BASE}/v1/personas/install`, { filename: "p.zip", data_b64: "AA==" }],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent.map(({ url, method, body }) => ({ url, method, body }))).toEqual([{ url, method, body }]);
  });
});

describe("persona change events", () => {
  it.each([
    ["save with ok missing", () => savePersona(draft), {}, 1],
    ["save refused", () => savePersona(draft), { ok: false }, 0],
    ["delete with ok true", () => deletePersona("x"), { ok: true }, 1],
    ["install needs ok true", () => installPersona({ filename: "p", data_b64: "" }), {}, 0],
    ["install with ok true", () => installPersona({ filename: "p", data_b64: "" }), { ok: true }, 1],
    ["enable needs ok true", () => enablePersona("x", true), {}, 0],
    ["enable with ok true", () => enablePersona("x", true), { ok: true }, 1],
    ["a connection sends none", () => setPersonaConnection("x", "c", true), { ok: true }, 0],
    ["an export sends none", () => exportPersona("x", "/d"), { ok: true }, 0],
  ])("%s", async (_name, call, reply, expected) => {
    recordFetch([{ body: reply }]);
    await call();
    expect(changes).toBe(expected);
  });
});

describe("persona media", () => {
  it("fails with the file's name and the status", async () => {
    recordFetch([{ status: 404 }]);
    await expect(personaMediaUrl("x", "face.png")).rejects.toThrow(/^media face\.png 404$/);
  });
});
