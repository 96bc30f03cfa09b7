import { base } from "./addresses";
import { isObject, listOf, text } from "./json";
import { queryOf, request } from "./request";

export const AUDIT_LIMIT = 150;

export interface AuditFilters {
  session_id?: string;
  connector?: string;
  tool?: string;
}

export interface AuditEvent {
  at?: string;
  kind: string;
  summary?: string;
  session_id?: string;
  connector?: string;
  tool?: string;
}

export function auditUrl(filters: AuditFilters): string {
  const trimmed = (value?: string) => value?.trim() || undefined;
  return `${base()}/v1/audit${queryOf({
    limit: AUDIT_LIMIT,
    session_id: trimmed(filters.session_id),
    connector: trimmed(filters.connector),
    tool: trimmed(filters.tool),
  })}`;
}

export async function getAudit(filters: AuditFilters = {}): Promise<AuditEvent[]> {
  return listOf(await request(auditUrl(filters)), "events").flatMap((value) =>
    isObject(value)
      ? [
          {
            at: text(value.at) ?? text(value.ts),
            kind: text(value.kind) ?? text(value.type) ?? "event",
            summary: text(value.summary),
            session_id: text(value.session_id),
            connector: text(value.connector),
            tool: text(value.tool),
          },
        ]
      : [],
  );
}
