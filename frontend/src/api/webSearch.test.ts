import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { chooseSearchProvider, getWebSearch, removeSearchKey, setFetchViaProvider, setSearchKey } from "./webSearch";

afterEach(stopRecordingFetch);

const M = `${TEST_BASE}/v1/machines/m-1/p`;

describe("web search requests", () => {
  it.each([
    ["the provider", () => chooseSearchProvider("brave", "m-1"), "POST", `${M}/v1/web-search`, { provider: "brave" }],
    ["a key, its name encoded", () => setSearchKey("my/search", "k-1", "m-1"), "PUT", `${M}/v1/web-search/keys/my%2Fsearch`, { api_key: "k-1" }],
    ["a key removed", () => removeSearchKey("brave"), "DELETE", `${TEST_BASE}/v1/web-search/keys/brave`, undefined],
    ["fetching through the provider", () => setFetchViaProvider(true), "POST", `${TEST_BASE}/v1/web-search/fetch-via-provider`, { enabled: true }],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent.map(({ url, method, body }) => ({ url, method, body }))).toEqual([{ url, method, body }]);
  });

  it("fails a failing read with the status", async () => {
    recordFetch([{ status: 503, body: { error: "down" } }]);
    await expect(getWebSearch()).rejects.toThrow(/^web-search: 503$/);
  });

  it("reads the providers and the choice", async () => {
    recordFetch([{ body: { provider: "brave", providers: [{ id: "brave", name: "Brave", needs_key: true, key_set: true }, { name: "no id" }], fetch_via_provider: true } }]);
    expect(await getWebSearch()).toEqual({
      provider: "brave",
      providers: [{ id: "brave", name: "Brave", needs_key: true, key_set: true, key_url: undefined }],
      fetch_via_provider: true,
    });
  });
});
