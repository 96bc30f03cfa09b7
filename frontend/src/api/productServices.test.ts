import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  AccountError,
  chooseAccountModel,
  failureCode,
  readAccountModels,
  readDeletionStatus,
  requestDeletion,
  APPLE_REAUTH,
  DELETION_CONFIRM_FAILED,
} from "./onlineAccount";
import { getPhoneState, PHONE_FAILED } from "./phone";
import { INVALID_PREVIEW, previewAddress } from "./previews";
import { getTranslationState, translate, TRANSLATION_FAILED } from "./translation";
import { getStudioState, STUDIO_UNAVAILABLE } from "./studio";
import { recordFetch, stopRecordingFetch } from "../test/recordFetch";

const segment = (n: number) => "a".repeat(n);

describe("preview addresses", () => {
  it.each([
    [`/_tessaro_preview/${segment(42)}`, false],
    [`/_tessaro_preview/${segment(43)}`, true],
    [`/_tessaro_preview/${segment(44)}`, false],
    [`/_tessaro_preview/${"Az09_-".repeat(7)}x`, true],
    [`/_tessaro_preview/${segment(42)}.`, false],
    [`/_tessaro_preview/${segment(42)}/`, false],
    [`/other/${segment(43)}`, false],
    [`/_tessaro_preview/${segment(43)}?x=1`, false],
    [42, false],
  ])("%s accepted: %s", (path, accepted) => {
    if (accepted) expect(previewAddress(path)).toMatch(/\/_tessaro_preview\/[\w-]{43}$/);
    else expect(() => previewAddress(path)).toThrow(INVALID_PREVIEW);
  });
});

const model = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  input_credits_per_1000_tokens: "0.5",
  output_credits_per_1000_tokens: "12",
  ...extra,
});
const list = (models: unknown[], available = true) => ({ available, models });

describe("online-model list", () => {
  it.each([
    ["64 models", list(Array.from({ length: 64 }, (_, i) => model(`m${i}`))), true],
    ["65 models", list(Array.from({ length: 65 }, (_, i) => model(`m${i}`))), false],
    ["a duplicate id", list([model("a"), model("a")]), false],
    ["an id of 200 characters", list([model("x".repeat(200))]), true],
    ["an id of 201 characters", list([model("x".repeat(201))]), false],
    ["an unknown reason", list([model("a", { available: false, reason: "banned" })]), false],
    ["a listed reason", list([model("a", { available: false, reason: "region_unknown" })]), true],
    ["credits with a leading zero", list([model("a", { input_credits_per_1000_tokens: "01" })]), false],
    ["credits of 7 digits and 18 decimals", list([model("a", { input_credits_per_1000_tokens: "1234567.123456789012345678" })]), true],
    ["credits of 8 digits", list([model("a", { input_credits_per_1000_tokens: "12345678" })]), false],
    ["credits as a number", list([model("a", { output_credits_per_1000_tokens: 3 })]), false],
    ["no list flag", { models: [] }, false],
  ])("%s: accepted %s", (_, body, accepted) => {
    if (accepted) expect(readAccountModels(body).models.length).toBeGreaterThan(0);
    else expect(() => readAccountModels(body)).toThrow("unavailable");
  });

  it("takes the list's availability when a model names neither, with the reason it implies", () => {
    expect(readAccountModels(list([model("a")], true)).models[0]).toMatchObject({ available: true, reason: null });
    expect(readAccountModels(list([model("a")], false)).models[0]).toMatchObject({ available: false, reason: "service_not_enabled" });
  });

  it.each([
    [401, {}, "signin"],
    [403, { detail: { code: "region_restricted" } }, "region_restricted"],
    [503, { detail: { code: "service_busy" } }, "service_busy"],
    [500, { detail: { code: "teapot" } }, "unavailable"],
    [500, { detail: "service_busy" }, "unavailable"],
  ])("status %i with %j fails as %s", (status, body, code) => {
    expect(failureCode({ ok: false, status, body })).toBe(code);
  });
});

function answer(status: number, body: unknown) {
  const fetcher = vi.fn(async (url: string, init?: RequestInit) => {
    void url;
    void init;
    return new Response(JSON.stringify(body), { status });
  });
  vi.stubGlobal("fetch", fetcher);
  return fetcher;
}

describe("account requests", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [{ ok: true, model_id: "brimly:gpt-x" }, "brimly:gpt-x"],
    [{ ok: true, model_id: "gpt-x" }, null],
    [{ ok: false, model_id: "brimly:gpt-x" }, null],
  ])("the chosen model answer %j", async (body, expected) => {
    answer(200, body);
    if (expected) await expect(chooseAccountModel("gpt-x")).resolves.toBe(expected);
    else await expect(chooseAccountModel("gpt-x")).rejects.toThrow("unavailable");
  });

  it.each([
    [{ status: "none" }, true],
    [{ status: "pending", request_id: "0b7c2a3e-9f10-4d5e-8a6b-1c2d3e4f5a6b", complete_by: "2026-12-31", refresh_failed: false }, true],
    [{ status: "pending", request_id: "0B7C2A3E-9F10-4D5E-8A6B-1C2D3E4F5A6B", complete_by: "2026-12-31", refresh_failed: false }, false],
    [{ status: "completed", request_id: "0b7c2a3e-9f10-4d5e-8a6b-1c2d3e4f5a6b", complete_by: "2026-12-31" }, false],
    [{ status: "queued" }, false],
  ])("deletion status %j valid: %s", (body, valid) => {
    expect(readDeletionStatus(body) !== null).toBe(valid);
  });

  it("a deletion request sends the confirmation and the account, and tells the views", async () => {
    const fetcher = answer(200, {
      ok: true,
      account_changed: false,
      status: "pending",
      request_id: "0b7c2a3e-9f10-4d5e-8a6b-1c2d3e4f5a6b",
      complete_by: "2026-12-31",
      refresh_failed: false,
    });
    const changed = vi.fn();
    window.addEventListener("helpmate:cloud-changed", changed);
    await requestDeletion("acct-1");
    window.removeEventListener("helpmate:cloud-changed", changed);
    expect(JSON.parse(String(fetcher.mock.calls[0]![1]?.body))).toEqual({ confirm: true, expected_account_id: "acct-1" });
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it.each([
    [409, { detail: { code: APPLE_REAUTH } }, APPLE_REAUTH],
    [409, { detail: { code: "other" } }, "Could not request account deletion."],
    [200, { ok: true, account_changed: false, status: "none" }, DELETION_CONFIRM_FAILED],
    [200, { ok: true, status: "pending", request_id: "0b7c2a3e-9f10-4d5e-8a6b-1c2d3e4f5a6b", complete_by: "x", refresh_failed: false }, DELETION_CONFIRM_FAILED],
  ])("a deletion answer %i %j fails with %s", async (status, body, message) => {
    answer(status, body);
    await expect(requestDeletion("acct-1")).rejects.toThrow(new AccountError(message));
  });
});

describe("time limits and headers", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  // A server that never answers, so only the time limit can end the request.
  function hang() {
    const fetcher = vi.fn(
      (_url: string, init?: RequestInit) =>
        new Promise<Response>((_, fail) => init?.signal?.addEventListener("abort", () => fail(new DOMException("aborted", "AbortError")))),
    );
    vi.stubGlobal("fetch", fetcher);
    return fetcher;
  }

  it.each([
    ["translate", () => translate("Hallo", "auto", "en", "hy-mt2-1.8b-q4_k_m"), 360_000, TRANSLATION_FAILED],
    ["the translation state", () => getTranslationState(), 20_000, TRANSLATION_FAILED],
    ["the phone state", () => getPhoneState(), 10_000, PHONE_FAILED],
    ["the studio state", () => getStudioState(), 20_000, STUDIO_UNAVAILABLE],
  ])("%s is aborted after %i ms", async (_, run, limit, message) => {
    const fetcher = hang();
    let settled = false;
    const result = run().finally(() => (settled = true));
    result.catch(() => undefined);
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(result).rejects.toThrow(message);
    expect(new Headers(fetcher.mock.calls[0]![1]?.headers).get("Content-Type")).toBe("application/json");
  });
});

describe("failure statuses of the product services", () => {
  afterEach(stopRecordingFetch);

  it.each([
    ["a text detail", { detail: "Port 8188 is in use." }, "Port 8188 is in use."],
    ["an object detail", { detail: { code: "busy" } }, PHONE_FAILED],
    ["an empty detail", { detail: "" }, PHONE_FAILED],
    ["no detail", { error: "nope" }, PHONE_FAILED],
  ])("%s", async (_, body, message) => {
    recordFetch([{ status: 500, body }]);
    await expect(getPhoneState()).rejects.toThrow(message);
  });

  it("a studio row fails with its code", async () => {
    recordFetch([{ status: 409, body: { detail: "studio_timeout" } }]);
    await expect(getStudioState()).rejects.toThrow("studio_timeout");
  });
});
