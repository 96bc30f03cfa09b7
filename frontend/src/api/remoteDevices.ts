import { base } from "./addresses";
import { getJson, isObject, type JsonObject } from "./json";

const devicePath = (code: string) => `${base()}/v1/remote/device/${encodeURIComponent(code)}`;

/** The device asking for approval, or null when the server does not know it. */
export async function getRemoteDevice(code: string): Promise<JsonObject | null> {
  try {
    const { ok, body } = await getJson(devicePath(code));
    return ok && isObject(body) ? body : null;
  } catch {
    return null;
  }
}

async function decide(code: string, decision: "approve" | "deny"): Promise<void> {
  const { ok, status } = await getJson(`${devicePath(code)}/${decision}`, { method: "POST" });
  if (!ok) throw new Error(`HTTP ${status}`);
}

export const approveRemoteDevice = (code: string) => decide(code, "approve");
export const denyRemoteDevice = (code: string) => decide(code, "deny");
