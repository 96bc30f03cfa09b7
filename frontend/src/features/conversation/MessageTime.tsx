import { useTranslation } from "react-i18next";

/** When a stored message was written, in the interface language's date and time form. */
export function MessageTime({ ts }: { ts?: number }) {
  const { i18n } = useTranslation();
  if (ts === undefined) return null;
  const when = new Date(ts * 1000);
  if (Number.isNaN(when.getTime())) return null;
  const format = new Intl.DateTimeFormat(i18n.language || "en", { dateStyle: "medium", timeStyle: "short" });
  return (
    <time className="message-time" dateTime={when.toISOString()} data-testid="message-time">
      {format.format(when)}
    </time>
  );
}
