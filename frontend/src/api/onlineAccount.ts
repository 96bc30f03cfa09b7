// The online-model account and account deletion. Failures are short codes the views turn into text.
import { sendWindowEvent, WINDOW_EVENTS } from "../shell/events";
import { isObject, text, type JsonObject } from "./json";
import { serviceReply, type ServiceReply } from "./productServices";

const UNAVAILABLE = "unavailable";
const MAX_MODELS = 64;
const MAX_ID_LENGTH = 200;
const CREDITS = /^(0|[1-9][0-9]{0,6})(\.[0-9]{1,18})?$/;
const REASONS = ["region_restricted", "region_unknown", "service_access", "service_unavailable", "service_not_enabled"] as const;
const FAILURE_CODES = ["online_not_enabled", "connection_unavailable", "service_busy", "model_unavailable", "region_restricted", "region_unknown"];

export type ModelReason = (typeof REASONS)[number];

export interface AccountModel {
  id: string;
  available: boolean;
  reason: ModelReason | null;
  input_credits_per_1000_tokens: string;
  output_credits_per_1000_tokens: string;
}

export interface AccountModels {
  available: boolean;
  models: AccountModel[];
}

export class AccountError extends Error {}

/** The failure code of a reply with a failure status. */
export function failureCode(reply: ServiceReply): string {
  if (reply.status === 401) return "signin";
  const code = isObject(reply.body.detail) ? reply.body.detail.code : undefined;
  return typeof code === "string" && FAILURE_CODES.includes(code) ? code : UNAVAILABLE;
}

function readModel(value: unknown, listAvailable: boolean): AccountModel {
  if (!isObject(value) || typeof value.id !== "string" || value.id === "" || value.id.length > MAX_ID_LENGTH) throw new AccountError(UNAVAILABLE);
  const input = value.input_credits_per_1000_tokens;
  const output = value.output_credits_per_1000_tokens;
  if (typeof input !== "string" || typeof output !== "string" || !CREDITS.test(input) || !CREDITS.test(output)) throw new AccountError(UNAVAILABLE);
  let available: boolean;
  let reason: ModelReason | null;
  if (value.available === undefined && value.reason === undefined) {
    available = listAvailable;
    reason = listAvailable ? null : "service_not_enabled";
  } else {
    if (typeof value.available !== "boolean") throw new AccountError(UNAVAILABLE);
    available = value.available;
    const given = value.reason ?? null;
    if (given !== null && !REASONS.includes(given as ModelReason)) throw new AccountError(UNAVAILABLE);
    reason = given as ModelReason | null;
  }
  return { id: value.id, available, reason, input_credits_per_1000_tokens: input, output_credits_per_1000_tokens: output };
}

/** Checks the list strictly: any violation makes the whole answer "unavailable". */
export function readAccountModels(body: JsonObject): AccountModels {
  if (typeof body.available !== "boolean" || !Array.isArray(body.models) || body.models.length > MAX_MODELS) throw new AccountError(UNAVAILABLE);
  const listAvailable = body.available;
  const models = body.models.map((m) => readModel(m, listAvailable));
  if (new Set(models.map((m) => m.id)).size !== models.length) throw new AccountError(UNAVAILABLE);
  return { available: listAvailable, models };
}

async function accountReply(path: string, init: { method?: "GET" | "POST"; body?: unknown; signal?: AbortSignal }, failure: string) {
  return serviceReply(path, { ...init, failure, noStore: true });
}

export async function getAccountModels(): Promise<AccountModels> {
  const reply = await accountReply("/account/models", {}, UNAVAILABLE);
  if (!reply.ok) throw new AccountError(failureCode(reply));
  return readAccountModels(reply.body);
}

export async function chooseAccountModel(model: string): Promise<string> {
  const reply = await accountReply("/account/model", { method: "POST", body: { model } }, UNAVAILABLE);
  if (!reply.ok) throw new AccountError(failureCode(reply));
  const expected = `brimly:${model}`;
  if (reply.body.ok !== true || reply.body.model_id !== expected) throw new AccountError(UNAVAILABLE);
  return expected;
}

export const DELETION_CHECK_FAILED = "Could not check account deletion.";
export const DELETION_REQUEST_FAILED = "Could not request account deletion.";
export const DELETION_CONFIRM_FAILED = "Could not confirm account deletion.";
export const APPLE_REAUTH = "apple_reauthentication_required";
const LOWER_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

export type DeletionStatus =
  | { status: "none" }
  | { status: "pending" | "completed"; request_id: string; complete_by: string; refresh_failed: boolean };

export function readDeletionStatus(body: JsonObject): DeletionStatus | null {
  if (body.status === "none") return { status: "none" };
  if (body.status !== "pending" && body.status !== "completed") return null;
  const requestId = text(body.request_id);
  const completeBy = text(body.complete_by);
  if (!requestId || !LOWER_UUID.test(requestId) || !completeBy || typeof body.refresh_failed !== "boolean") return null;
  return { status: body.status, request_id: requestId, complete_by: completeBy, refresh_failed: body.refresh_failed };
}

export async function getDeletionStatus(signal?: AbortSignal): Promise<DeletionStatus> {
  const reply = await accountReply("/account/deletion", { signal }, DELETION_CHECK_FAILED);
  const status = reply.ok ? readDeletionStatus(reply.body) : null;
  if (!status) throw new AccountError(DELETION_CHECK_FAILED);
  return status;
}

export async function requestDeletion(expectedAccountId: string): Promise<DeletionStatus & { account_changed: boolean }> {
  const reply = await accountReply("/account/deletion", { method: "POST", body: { confirm: true, expected_account_id: expectedAccountId } }, DELETION_REQUEST_FAILED);
  if (!reply.ok) {
    const code = isObject(reply.body.detail) ? reply.body.detail.code : undefined;
    throw new AccountError(reply.status === 409 && code === APPLE_REAUTH ? APPLE_REAUTH : DELETION_REQUEST_FAILED);
  }
  const status = readDeletionStatus(reply.body);
  if (reply.body.ok !== true || typeof reply.body.account_changed !== "boolean" || !status || status.status === "none") {
    throw new AccountError(DELETION_CONFIRM_FAILED);
  }
  sendWindowEvent(WINDOW_EVENTS.cloudChanged);
  return { ...status, account_changed: reply.body.account_changed };
}
