import type { AccountModel } from "../../api/onlineAccount";

export const CHOSEN_PREFIX = "brimly:";

const CODES = ["signin", "online_not_enabled", "connection_unavailable", "service_busy", "model_unavailable", "region_restricted", "region_unknown"];

/** The text key of a failure code; anything unknown reads as "unavailable". */
export function failureKey(code: string): string {
  return `productServices.online.failure.${CODES.includes(code) ? code : "unavailable"}`;
}

/** The account model the agent currently uses, from its settings' model id. */
export function chosenAccountModel(models: AccountModel[], currentModel: string | undefined): string | undefined {
  if (!currentModel?.startsWith(CHOSEN_PREFIX)) return undefined;
  const id = currentModel.slice(CHOSEN_PREFIX.length);
  return models.some((m) => m.id === id) ? id : undefined;
}
