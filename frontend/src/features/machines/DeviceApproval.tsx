import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { JsonObject } from "../../api/json";
import { approveRemoteDevice, denyRemoteDevice, getRemoteDevice } from "../../api/remoteDevices";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";

/** A remote device that asked, through the approval address, to drive this computer. */
export function DeviceApproval({ code, onDone }: { code: string; onDone: () => void }) {
  const { t } = useTranslation();
  const [device, setDevice] = useState<JsonObject | null | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void getRemoteDevice(code).then((found) => live && setDevice(found));
    return () => {
      live = false;
    };
  }, [code]);

  const decide = (decision: (code: string) => Promise<void>) => {
    setBusy(true);
    setError(null);
    decision(code)
      .then(() => {
        sendWindowEvent(WINDOW_EVENTS.machinesChanged);
        onDone();
      })
      .catch((failure: unknown) => setError(failure instanceof Error ? failure.message : t("machines.failed")))
      .finally(() => setBusy(false));
  };

  const name = device && typeof device.name === "string" ? device.name : null;
  return (
    <div className="settings-group" data-testid="device-approval">
      <h3 className="group-title">{t("approve.title")}</h3>
      <div className="setting-row">
        <div className="setting-text">
          <h3 dir="auto">{device === undefined ? t("machines.loading") : (name ?? t("approve.unknown"))}</h3>
          <p>
            {t("approve.code")} <span dir="ltr">{code}</span>
          </p>
          {error && (
            <p className="form-error" role="alert">
              {error}
            </p>
          )}
        </div>
        <button type="button" className="button" disabled={busy} onClick={() => decide(denyRemoteDevice)}>
          {t("approve.deny")}
        </button>
        <button type="button" className="button primary" disabled={busy || !device} onClick={() => decide(approveRemoteDevice)}>
          {t("approve.approve")}
        </button>
      </div>
    </div>
  );
}
