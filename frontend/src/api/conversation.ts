import { base, forgetSessionMachine, pathParam, sessionBase } from "./addresses";
import { getSessionInbox } from "./inbox";
import { getJson, jsonBody, text, type JsonObject } from "./json";

const sessionUrl = (sessionId: string) => `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}`;

export async function renameSession(sessionId: string, title: string): Promise<JsonObject> {
  const { body } = await getJson(sessionUrl(sessionId), jsonBody({ title }, { method: "PATCH" }));
  return body;
}

export async function deleteSession(sessionId: string): Promise<JsonObject> {
  const { body } = await getJson(sessionUrl(sessionId), { method: "DELETE" });
  if (body.ok !== false) forgetSessionMachine(sessionId);
  return body;
}

export type Attendance = "attended" | "inbox" | "auto";

export function readAttendance(body: JsonObject): Attendance {
  if (body.attendance === "inbox" || body.attendance === "auto") return body.attendance;
  return body.unattended === true ? "inbox" : "attended";
}

export async function getAttendance(sessionId: string): Promise<Attendance> {
  const { body } = await getJson(`${sessionUrl(sessionId)}/unattended`);
  return readAttendance(body);
}

export async function setAttendance(sessionId: string, attendance: Attendance): Promise<JsonObject> {
  const { body } = await getJson(`${sessionUrl(sessionId)}/unattended`, jsonBody({ attendance }, { method: "POST" }));
  return body;
}

/** Call ids of the session's inbox items that are already resolved there. */
export async function getResolvedInboxCalls(sessionId: string): Promise<string[]> {
  const items = await getSessionInbox(sessionId);
  return items.flatMap((item) => (item.state === "resolved" && item.tool_call_id ? [item.tool_call_id] : []));
}

export interface PdfInspection {
  ok: boolean;
  pages?: number;
  error?: string;
}

export async function inspectPdf(dataUrl: string): Promise<PdfInspection> {
  const { body } = await getJson(`${base()}/v1/attachments/inspect-pdf`, jsonBody({ data_url: dataUrl }, { method: "POST" }));
  return {
    ok: body.ok !== false,
    pages: typeof body.pages === "number" ? body.pages : undefined,
    error: text(body.error),
  };
}
