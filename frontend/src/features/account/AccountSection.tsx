import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { getCloudStatus } from "../../api/cloudAccount";
import { sendWindowEvent, useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { platform } from "../../shell/globals";
import { isDesktopMode } from "../../shell/pageApi";
import "../updates/updates.css";
import { signIn, signInErrorText, waitForSignedIn } from "./signIn";

/** The cloud account: who is signed in, and the two ways of signing in. */
export function AccountSection() {
  const { t } = useTranslation();
  const [signedIn, setSignedIn] = useState<boolean | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  const onMac = platform() === "macos";

  const read = useCallback(() => {
    void getCloudStatus().then(
      (status) => live.current && setSignedIn(status.signed_in),
      (failure: unknown) => live.current && setError(failure instanceof Error ? failure.message : null),
    );
  }, []);

  useEffect(() => {
    live.current = true;
    read();
    return () => {
      live.current = false;
    };
  }, [read]);
  useWindowEvent(WINDOW_EVENTS.cloudChanged, read);

  const start = (provider: string) => {
    setBusy(true);
    setError(null);
    void (async () => {
      try {
        await signIn(provider, { desktop: isDesktopMode(), platform: platform(), nativeApple: window.__VYX_NATIVE_APPLE_AUTH__ });
        const status = await waitForSignedIn(getCloudStatus, undefined, () => live.current);
        if (status && live.current) {
          setSignedIn(true);
          sendWindowEvent(WINDOW_EVENTS.cloudChanged);
        }
      } catch (failure) {
        if (live.current) setError(signInErrorText(failure));
      } finally {
        if (live.current) setBusy(false);
      }
    })();
  };

  return (
    <div className="settings-group" data-testid="account" data-signed-in={signedIn === null ? "unknown" : String(signedIn)}>
      <h3 className="group-title">{t("account.title")}</h3>
      <div className="setting-row">
        <div className="setting-text">
          <h3>{signedIn ? t("account.signedIn") : t("account.signedOut")}</h3>
          {!signedIn && <p>{t("account.hint")}</p>}
          {error && (
            <p className="form-error" role="alert">
              {error}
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
      </div>
    </div>
  );
}
