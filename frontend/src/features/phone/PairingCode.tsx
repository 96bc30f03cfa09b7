import QRCode from "qrcode";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { countdownText, secondsLeft } from "./phoneRules";

export const QR_OPTIONS = { errorCorrectionLevel: "M", width: 232, margin: 4 } as const;

/** The connection code as a QR code, with a copy button and the time it stays valid. */
export function PairingCode({ code, expires, onExpired }: { code: string; expires: number; onExpired: () => void }) {
  const { t } = useTranslation();
  const [image, setImage] = useState<string | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const [copied, setCopied] = useState(false);
  const left = secondsLeft(expires, now);

  useEffect(() => {
    let live = true;
    QRCode.toDataURL(code, QR_OPTIONS).then(
      (url) => live && setImage(url),
      () => live && setImage(null),
    );
    return () => {
      live = false;
    };
  }, [code]);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  useEffect(() => {
    if (left === 0) onExpired();
  }, [left, onExpired]);

  const copy = () => {
    void navigator.clipboard?.writeText(code).then(
      () => setCopied(true),
      () => setCopied(false),
    );
  };
  return (
    <div className="pairing-code" data-testid="pairing-code">
      {image && <img src={image} width={232} height={232} alt={t("phone.qrAlt")} data-testid="pairing-qr" />}
      <p className="muted" role="timer" aria-live="off">
        {t("phone.validFor", { time: countdownText(left) })}
      </p>
      <button type="button" className="button" onClick={copy}>
        {copied ? t("phone.copied") : t("phone.copy")}
      </button>
    </div>
  );
}
