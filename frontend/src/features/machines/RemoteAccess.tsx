import { useState } from "react";
import { useTranslation } from "react-i18next";
import { text, type JsonObject } from "../../api/json";
import { armRemoteAccess, disarmRemoteAccess } from "../../api/remoteAccess";

/** Offers this computer for pairing from another device, and withdraws the offer. */
export function RemoteAccess() {
  const { t } = useTranslation();
  const [offer, setOffer] = useState<JsonObject | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    action()
      .catch((failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => setBusy(false));
  };
  const arm = () => run(async () => setOffer(await armRemoteAccess()));
  const disarm = () =>
    run(async () => {
      await disarmRemoteAccess();
      setOffer(null);
    });
  const code = offer ? text(offer.code) : undefined;
  const url = offer ? text(offer.url) : undefined;
  return (
    <div className="settings-group" data-testid="remote-access" data-armed={String(offer !== null)}>
      <h3 className="group-title">{t("remote.title")}</h3>
      <div className="setting-row">
        <div className="setting-text">
          <h3>{offer ? t("remote.armed") : t("remote.off")}</h3>
          <p>{t("remote.hint")}</p>
          {code && <p className="pairing-offer" dir="ltr">{code}</p>}
          {url && (
            <p className="muted" dir="ltr">
              {url}
            </p>
          )}
          {error && (
            <p className="form-error" role="alert">
              {error}
            </p>
          )}
        </div>
        {offer ? (
          <button type="button" className="button" disabled={busy} onClick={disarm}>
            {t("remote.stop")}
          </button>
        ) : (
          <button type="button" className="button primary" disabled={busy} onClick={arm}>
            {t("remote.start")}
          </button>
        )}
      </div>
    </div>
  );
}
