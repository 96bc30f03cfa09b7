import { base } from "./addresses";
import { isObject, listOf, text } from "./json";
import { request } from "./request";

export interface WalletProfile {
  profile: string;
  label?: string;
  updated_at?: string;
}

const PROVIDER_PREFIX = "provider:";

export async function getWallet(): Promise<WalletProfile[]> {
  return listOf(await request(`${base()}/v1/wallet`), "profiles").flatMap((value) => {
    if (!isObject(value) || !text(value.profile)) return [];
    return [{ profile: text(value.profile) ?? "", label: text(value.label), updated_at: text(value.updated_at) }];
  });
}

/** The provider keys (profiles named "provider:…", by provider) and the other profiles. */
export function splitWallet(profiles: readonly WalletProfile[]): { providers: Array<WalletProfile & { provider: string }>; others: WalletProfile[] } {
  const providers = profiles
    .filter((p) => p.profile.startsWith(PROVIDER_PREFIX))
    .map((p) => ({ ...p, provider: p.profile.slice(PROVIDER_PREFIX.length) }));
  return { providers, others: profiles.filter((p) => !p.profile.startsWith(PROVIDER_PREFIX)) };
}
