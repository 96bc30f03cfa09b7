import { pathParam } from "./addresses";
import { isObject, listOf, text } from "./json";
import { get, post } from "./productServices";

export const PHONE_FAILED = "Couldn’t reach your computer. Try again.";
export const PHONE_TIMEOUT_MS = 10_000;

export interface PhoneDevice {
  id: string;
  name: string;
  state: string;
  verification?: string;
}

export interface PhoneState {
  addresses: string[];
  devices: PhoneDevice[];
}

export function readPhoneState(body: unknown): PhoneState {
  const addresses = listOf(body, "addresses").flatMap((a) => (typeof a === "string" ? [a] : isObject(a) && typeof a.url === "string" ? [a.url] : []));
  const devices = listOf(body, "devices").flatMap((d): PhoneDevice[] => {
    if (!isObject(d) || typeof d.id !== "string") return [];
    const state = text(d.state) ?? "";
    const verification = d.verification === undefined || d.verification === null ? undefined : String(d.verification);
    return [{ id: d.id, name: text(d.name) ?? d.id, state, verification: state === "pending" ? verification : undefined }];
  });
  return { addresses, devices };
}

export const getPhoneState = async () => readPhoneState(await get("/phone", PHONE_FAILED, PHONE_TIMEOUT_MS));

export interface PairingCode {
  code: string;
  expires: number;
}

export async function createPairing(url: string): Promise<PairingCode> {
  const body = await post("/phone/pairing", { url }, PHONE_FAILED, PHONE_TIMEOUT_MS);
  if (typeof body.code !== "string" || !body.code || typeof body.expires !== "number") throw new Error(PHONE_FAILED);
  return { code: body.code, expires: body.expires };
}

export const approveDevice = (id: string) => post(`/phone/devices/${pathParam(id)}/approve`, {}, PHONE_FAILED, PHONE_TIMEOUT_MS);
export const revokeDevice = (id: string) => post(`/phone/devices/${pathParam(id)}/revoke`, {}, PHONE_FAILED, PHONE_TIMEOUT_MS);
