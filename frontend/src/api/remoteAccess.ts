import { base } from "./addresses";
import { apiFetch } from "./client";
import { resultRequest } from "./result";

/** Lets another device pair with this computer: the answer is the pairing offer. */
export const armRemoteAccess = () => resultRequest(`${base()}/v1/remote/arm`, { method: "POST" });

/** Withdraws the offer; the answer is not read. */
export async function disarmRemoteAccess(): Promise<void> {
  await apiFetch(`${base()}/v1/remote/arm`, { method: "DELETE" });
}
