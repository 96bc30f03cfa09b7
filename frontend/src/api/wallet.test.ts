import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { AUDIT_LIMIT, auditUrl } from "./audit";
import { getWallet, splitWallet } from "./wallet";
import { createTemporaryWorkspace, setWorkspaceTrust } from "./workspaces";

afterEach(stopRecordingFetch);

describe("key wallet", () => {
  it("tells the provider keys from the other profiles", async () => {
    recordFetch([{ body: { profiles: [{ profile: "provider:openai" }, { profile: "work" }, { nope: 1 }, { profile: "providers" }] } }]);
    const { providers, others } = splitWallet(await getWallet());
    expect(providers.map((p) => p.provider)).toEqual(["openai"]);
    expect(others.map((p) => p.profile)).toEqual(["work", "providers"]);
  });
});

describe("audit address", () => {
  it.each([
    [{}, `?limit=${AUDIT_LIMIT}`],
    [{ session_id: "s 1", connector: "", tool: "  " }, `?limit=${AUDIT_LIMIT}&session_id=s+1`],
    [{ connector: "gmail", tool: "send&mail" }, `?limit=${AUDIT_LIMIT}&connector=gmail&tool=send%26mail`],
  ])("%j asks for %s", (filters, query) => {
    window.__HELPMATE_HTTP__ = TEST_BASE;
    expect(auditUrl(filters)).toBe(`${TEST_BASE}/v1/audit${query}`);
  });
});

describe("workspace trust and temporary workspaces", () => {
  it("trusts here and makes the temporary folder on the chosen machine, git by default", async () => {
    const sent = recordFetch([{ body: { ok: true } }, { body: { ok: true, workspace: { path: "/tmp/ws-1" } } }]);
    await setWorkspaceTrust("/w", false);
    expect(await createTemporaryWorkspace("s1", undefined, "m-1")).toMatchObject({ path: "/tmp/ws-1" });
    expect(sent.map(({ url, body }) => ({ url, body }))).toEqual([
      { url: `${TEST_BASE}/v1/workspaces/trust`, body: { path: "/w", trusted: false } },
      { url: `${TEST_BASE}/v1/machines/m-1/p/v1/workspaces/temp`, body: { session_id: "s1", git: true } },
    ]);
  });

  it("has no folder when the server refused", async () => {
    recordFetch([{ body: { ok: false, path: "/tmp/x", error: "disk full" } }]);
    expect((await createTemporaryWorkspace("s1", false)).path).toBeNull();
  });
});
