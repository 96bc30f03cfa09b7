import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { getCloudStatus, signOutOfCloud } from "../../api/cloudAccount";
import { text } from "../../api/json";
import { knownCapabilities } from "../../api/service";
import { legalPageUrl } from "../../config";
import type { Language } from "../../i18n/language";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { platform } from "../../shell/globals";
import { openExternal } from "../../shell/opener";
import { isDesktopMode } from "../../shell/pageApi";
import { removeStorage, STORAGE_KEYS } from "../../shell/storage";
import { AccountDeletion } from "../accountDeletion/AccountDeletion";
import { signedInAccountId } from "../accountDeletion/deletionRules";
import { cloudSignOut } from "../cloud/cloudSignIn";
import { CloudConnections } from "../cloudRecords/CloudConnections";
import "../updates/updates.css";
import { OrganisationSwitch } from "./OrganisationSwitch";
import { signIn, signInErrorText, waitForSignedIn } from "./signIn";
import { useCloudStatus } from "./useCloudStatus";

/** The cloud account: who is signed in, the ways of signing in and out, the organisation. */
export function AccountSection() {
  const { t, i18n } = useTranslation();
  const { status, error: statusError, setStatus } = useCloudStatus();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const onMac = platform() === "macos";
  const signedIn = status?.signed_in ?? null;
  const cloudPage = knownCapabilities().cloudMode && !isDesktopMode();
  // The wait for a sign-in ends with the view; a status that comes later is not taken.
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const start = (provider: string) => {
    setBusy(true);
    setError(null);
    void (async () => {
      try {
        await signIn(provider, { desktop: isDesktopMode(), platform: platform(), nativeApple: window.__VYX_NATIVE_APPLE_AUTH__ });
        const next = await waitForSignedIn(getCloudStatus, undefined, () => open.current);
        if (next && open.current) {
          setStatus({ ...next });
          sendWindowEvent(WINDOW_EVENTS.cloudChanged);
        }
      } catch (failure) {
        setError(signInErrorText(failure));
      } finally {
        setBusy(false);
      }
    })();
  };

  const signOut = () => {
    setBusy(true);
    setError(null);
    void (async () => {
      try {
        // Without the sign-in SDK the agent server holds the only sign-in there is.
        if (cloudPage && (await cloudSignOut())) return;
        await signOutOfCloud();
        removeStorage(STORAGE_KEYS.cloudOrg);
        setStatus({ signed_in: false });
        sendWindowEvent(WINDOW_EVENTS.cloudChanged);
      } catch (failure) {
        setError(failure instanceof Error ? failure.message : String(failure));
      } finally {
        setBusy(false);
      }
    })();
  };

  const shownError = error ?? statusError;
  const email = status ? text(status.email) : undefined;
  const language = i18n.language as Language;
  return (
    <>
      <div className="settings-group" data-testid="account" data-signed-in={signedIn === null ? "unknown" : String(signedIn)}>
        <h3 className="group-title">{t("account.title")}</h3>
        <div className="setting-row">
          <div className="setting-text">
            <h3>{signedIn ? t("account.signedIn") : t("account.signedOut")}</h3>
            {signedIn && email && <p dir="auto">{email}</p>}
            {!signedIn && <p>{t("account.hint")}</p>}
            {shownError && (
              <p className="form-error" role="alert">
                {shownError}
              </p>
            )}
          </div>
          {signedIn === false && (
            <>
              {onMac && (
                <button type="button" className="button" disabled={busy} onClick={() => start("apple")}>
                  {t("account.apple")}
                </button>
              )}
              <button type="button" className="button primary" disabled={busy} onClick={() => start("")}>
                {busy ? t("account.signingIn") : t("account.signIn")}
              </button>
            </>
          )}
          {signedIn && (
            <button type="button" className="button" disabled={busy} onClick={signOut} data-testid="sign-out">
              {t("account.signOut")}
            </button>
          )}
        </div>
        {signedIn && knownCapabilities().cloudMode && <OrganisationSwitch />}
        {signedIn && <AccountDeletion accountId={signedInAccountId(status)} />}
        <div className="setting-row legal-links">
          <button type="button" className="link-button" onClick={() => void openExternal(legalPageUrl("privacy", language))}>
            {t("account.privacy")}
          </button>
          <button type="button" className="link-button" onClick={() => void openExternal(legalPageUrl("terms", language))}>
            {t("account.terms")}
          </button>
        </div>
      </div>
      {signedIn && <CloudConnections />}
    </>
  );
}
