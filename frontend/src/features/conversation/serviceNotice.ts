import type { JsonObject } from "../../api/json";
import { keyText, type ConvText } from "./texts";

export const SERVICE_CODES = [
  "service_busy",
  "task_running",
  "usage_pending",
  "credits_required",
  "account_unavailable",
  "request_conflict",
  "task_invalid",
  "model_unavailable",
  "service_unavailable",
  "connection_lost",
  "sign_in_required",
  "estimate_changed",
  "context_limit",
  "response_incomplete",
  "continuation_invalid",
] as const;

export type ServiceCode = (typeof SERVICE_CODES)[number];

const RETRYABLE: readonly ServiceCode[] = ["service_busy", "task_running", "connection_lost"];
const REQUEST_ID = /^[0-9a-f]{32}$/;

export function isServiceCode(value: unknown): value is ServiceCode {
  return typeof value === "string" && (SERVICE_CODES as readonly string[]).includes(value);
}

/** Whether an error names the online service (then it is told in the service's words). */
export function isServiceError(data: JsonObject): boolean {
  const present = (v: unknown) => v !== undefined && v !== null && v !== "";
  return present(data.error_code) || present(data.billing_state);
}

export interface ServiceNotice {
  code: ServiceCode;
  lines: ConvText[];
  retry: boolean;
}

export function serviceNotice(data: JsonObject): ServiceNotice {
  const code: ServiceCode = isServiceCode(data.error_code) ? data.error_code : "service_unavailable";
  const lines = [keyText(`service.${code}`)];
  if (typeof data.request_id === "string" && REQUEST_ID.test(data.request_id)) {
    lines.push(keyText("service.reference", { id: data.request_id }));
  }
  const retry = data.retryable === true && data.billing_state === "not_charged" && RETRYABLE.includes(code);
  return { code, lines, retry };
}
