import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { approveDevice, createPairing, revokeDevice, type PairingCode as Code, type PhoneDevice } from "../../api/phone";
import { Segmented } from "../../ui/Segmented";
import { PairingCode } from "./PairingCode";
import "./phone.css";
import { addressesOn, initialNetwork, type Network } from "./phoneRules";
import { usePhoneState } from "./usePhoneState";
import { recordUsage } from "../usage/usageReports";

/** Allows a phone that asked to pair; how it went also goes to the usage reports. */
async function allowPhone(id: string): Promise<void> {
  try {
    await approveDevice(id);
  } catch (failure) {
    recordUsage("pair_done", { outcome: "failed" });
    throw failure;
  }
  recordUsage("pair_done", { outcome: "success" });
}

function DeviceRow({ device, onChanged }: { device: PhoneDevice; onChanged: () => void }) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    action()
      .then(
        () => setConfirming(false),
        (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)),
      )
      .finally(() => {
        setBusy(false);
        onChanged();
      });
  };
  const pending = device.state === "pending";
  return (
    <li className="setting-row" data-device-id={device.id} data-state={device.state}>
      <div className="setting-text">
        <h3 dir="auto">{device.name}</h3>
        {pending && device.verification && <p>{t("phone.verification", { number: device.verification })}</p>}
        {confirming && <p>{t("phone.confirmRemove", { name: device.name })}</p>}
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
      </div>
      {pending ? (
        <>
          <button type="button" className="button" disabled={busy} onClick={() => run(() => revokeDevice(device.id))}>
            {t("phone.decline")}
          </button>
          <button type="button" className="button primary" disabled={busy} onClick={() => run(() => allowPhone(device.id))}>
            {t("phone.allow")}
          </button>
        </>
      ) : confirming ? (
        <>
          <button type="button" className="button" onClick={() => setConfirming(false)}>
            {t("phone.keep")}
          </button>
          <button type="button" className="button primary" disabled={busy} onClick={() => run(() => revokeDevice(device.id))}>
            {t("phone.remove")}
          </button>
        </>
      ) : (
        <button type="button" className="button" onClick={() => setConfirming(true)}>
          {t("phone.remove")}
        </button>
      )}
    </li>
  );
}

/** Pairing a phone with this computer: a connection code for the chosen address, and the devices. */
export function PhonePairing() {
  const { t } = useTranslation();
  const { state, error, read } = usePhoneState();
  const addresses = state?.addresses ?? [];
  const [network, setNetwork] = useState<Network | null>(null);
  const [address, setAddress] = useState<string | null>(null);
  const [pairing, setPairing] = useState<(Code & { address: string }) | null>(null);
  const [expired, setExpired] = useState(false);
  const [pairError, setPairError] = useState<string | null>(null);
  const chosenRef = useRef<string | null>(null);

  const chosenNetwork = network ?? initialNetwork(addresses);
  const onNetwork = addressesOn(addresses, chosenNetwork);
  const chosen = address && onNetwork.includes(address) ? address : (onNetwork[0] ?? null);
  useEffect(() => {
    chosenRef.current = chosen;
  });

  const choose = (next: string | null, nextNetwork: Network | null = chosenNetwork) => {
    setNetwork(nextNetwork);
    setAddress(next);
    setPairing(null);
    setExpired(false);
  };
  const showCode = () => {
    if (!chosen) return;
    const asked = chosen;
    setPairError(null);
    setExpired(false);
    recordUsage("pair_start");
    createPairing(asked).then(
      // An answer for an address that is no longer chosen is dropped.
      (code) => chosenRef.current === asked && setPairing({ ...code, address: asked }),
      (failure: unknown) => chosenRef.current === asked && setPairError(failure instanceof Error ? failure.message : String(failure)),
    );
  };
  const onExpired = useCallback(() => {
    setPairing(null);
    setExpired(true);
  }, []);

  const networks = (["wifi", "tailscale"] as const).filter((n) => addressesOn(addresses, n).length > 0);
  return (
    <div className="settings-group" data-testid="phone-pairing">
      <h3 className="group-title">{t("phone.title")}</h3>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {state && addresses.length === 0 && <p className="muted">{t("phone.noAddress")}</p>}
      {networks.length > 0 && (
        <div className="setting-row">
          <div className="setting-text">
            <h3>{t("phone.network")}</h3>
            <p>{t("phone.networkHint")}</p>
          </div>
          <Segmented
            label={t("phone.network")}
            value={chosenNetwork ?? "wifi"}
            options={networks.map((n) => ({ value: n, label: t(`phone.${n}`) }))}
            onChange={(n) => choose(null, n)}
          />
        </div>
      )}
      {onNetwork.length > 1 && (
        <div className="setting-row">
          <div className="setting-text">
            <h3 id="phone-address-label">{t("phone.address")}</h3>
          </div>
          <select className="select" aria-labelledby="phone-address-label" value={chosen ?? ""} onChange={(event) => choose(event.target.value)} data-testid="phone-address">
            {onNetwork.map((a) => (
              <option key={a} value={a}>
                {a}
              </option>
            ))}
          </select>
        </div>
      )}
      {chosen && (
        <div className="setting-row">
          <div className="setting-text">
            {expired && <p role="status">{t("phone.expired")}</p>}
            {pairError && (
              <p className="form-error" role="alert">
                {pairError}
              </p>
            )}
          </div>
          <button type="button" className="button primary" onClick={showCode}>
            {t("phone.showCode")}
          </button>
        </div>
      )}
      {pairing && pairing.address === chosen && <PairingCode code={pairing.code} expires={pairing.expires} onExpired={onExpired} />}
      {state && state.devices.length > 0 && (
        <ul className="phone-devices" aria-label={t("phone.devices")}>
          {state.devices.map((device) => (
            <DeviceRow key={device.id} device={device} onChanged={read} />
          ))}
        </ul>
      )}
    </div>
  );
}
