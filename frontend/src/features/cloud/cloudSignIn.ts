import type { Auth0Client } from "@auth0/auth0-spa-js";
import { base } from "../../api/addresses";
import { getMe, readCapabilities } from "../../api/service";
import { setApiToken } from "../../shell/globals";
import { parseHash } from "../../routes/hash";
import { readStorage, removeStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";
import { chooseOrganisation } from "./organisation";

let client: Auth0Client | undefined;

interface RedirectState {
  approve?: string;
}

/** A device approval's address, kept across the sign-in redirect; any other hash is not. */
export function approvalToKeep(hash: string): RedirectState {
  return parseHash(hash).kind === "approve" ? { approve: hash } : {};
}

/** The address after the redirect: the path, and a kept device approval when there is one. */
export function addressAfterRedirect(path: string, kept: unknown): string {
  const hash = kept && typeof kept === "object" ? (kept as RedirectState).approve : undefined;
  return typeof hash === "string" && parseHash(hash).kind === "approve" ? `${path}${hash}` : path;
}

/** Capabilities read with a plain request: no token and no organisation exist yet. */
async function plainCapabilities() {
  try {
    const response = await fetch(`${base()}/v1/capabilities`);
    return readCapabilities(await response.json());
  } catch {
    return readCapabilities(null);
  }
}

async function selectOrganisation(): Promise<void> {
  const me = await getMe();
  const choice = chooseOrganisation(readStorage(STORAGE_KEYS.cloudOrg), me);
  if (!choice) return;
  writeStorage(STORAGE_KEYS.cloudOrg, choice);
  if (choice !== me.org_id) await getMe();
}

/** Signs the browser in before the page draws; resolves when the page may go on. */
export async function cloudSignIn(): Promise<void> {
  const capabilities = await plainCapabilities();
  const auth = capabilities.auth;
  if (!capabilities.cloudMode || auth?.kind !== "auth0" || !auth.domain || !auth.client_id) return;

  // The sign-in SDK is a chunk of its own, loaded only here.
  const { createAuth0Client } = await import("@auth0/auth0-spa-js");
  client = await createAuth0Client({
    domain: auth.domain,
    clientId: auth.client_id,
    cacheLocation: "localstorage",
    authorizationParams: { audience: auth.audience, redirect_uri: window.location.origin },
  });

  const query = new URLSearchParams(window.location.search);
  if (query.has("code") && query.has("state")) {
    const result = await client.handleRedirectCallback<RedirectState>().catch(() => undefined);
    window.history.replaceState(window.history.state, "", addressAfterRedirect(window.location.pathname, result?.appState));
  }

  try {
    const token = await client.getTokenSilently();
    if (!token) throw new Error("no token");
    setApiToken(token);
  } catch {
    await client.loginWithRedirect<RedirectState>({ appState: approvalToKeep(window.location.hash) });
    await new Promise<never>(() => undefined);
  }
  await selectOrganisation().catch(() => undefined);
}

/** Signs out through the sign-in SDK; false when the page was not signed in through it. */
export async function cloudSignOut(): Promise<boolean> {
  if (!client) return false;
  removeStorage(STORAGE_KEYS.cloudOrg);
  await client.logout({ logoutParams: { returnTo: window.location.origin } });
  return true;
}
