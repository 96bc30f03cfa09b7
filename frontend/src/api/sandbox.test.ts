import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { readSetupState, sandboxSetup, setSandboxSettings } from "./sandbox";

afterEach(stopRecordingFetch);

const M = `${TEST_BASE}/v1/machines/m-1/p/v1/settings/sandbox`;

describe("sandbox requests", () => {
  it.each([
    ["the setup state", null, "GET", `${M}/setup`],
    ["a setup", "setup", "POST", `${M}/setup`],
    ["a cancel", "setup/cancel", "POST", `${M}/setup/cancel`],
    ["the other system's setup", "windows/setup", "POST", `${M}/windows/setup`],
    ["the other system's removal", "windows/remove", "POST", `${M}/windows/remove`],
  ] as const)("%s goes to the machine without a body", async (_name, step, method, url) => {
    const sent = recordFetch([{ body: { state: "running" } }]);
    await sandboxSetup(step, "m-1");
    expect(sent).toEqual([{ url, method, body: undefined, contentType: null }]);
  });

  it("posts the settings and fails on a refusal", async () => {
    const sent = recordFetch([{ body: { ok: false, error: "no sandbox provider" } }]);
    await expect(setSandboxSettings({ enabled: true, allow_network: false })).rejects.toThrow("no sandbox provider");
    expect(sent[0]?.body).toEqual({ enabled: true, allow_network: false });
  });

  it.each([
    [{ state: "running", progress: 140 }, { state: "running", progress: 100 }],
    [{ state: "weird" }, { state: "idle" }],
    [{ state: "failed", error: "no space" }, { state: "failed", error: "no space" }],
  ])("reads %j", (body, expected) => {
    expect(readSetupState(body)).toMatchObject(expected);
  });
});
