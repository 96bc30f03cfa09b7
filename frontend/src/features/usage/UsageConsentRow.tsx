import { useState } from "react";
import { useTranslation } from "react-i18next";
import { legalPageUrl } from "../../config";
import type { Language } from "../../i18n/language";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { openExternal } from "../../shell/opener";
import { readStorage, STORAGE_KEYS } from "../../shell/storage";
import { Switch } from "../../ui/Switch";
import { usageReporter } from "./usageReports";

const consented = () => readStorage(STORAGE_KEYS.usagePreference) === "yes";

/** The usage-report consent of the general settings, with the privacy policy beside it. */
export function UsageConsentRow() {
  const { t, i18n } = useTranslation();
  const [on, setOn] = useState(consented);
  useWindowEvent(WINDOW_EVENTS.usagePreference, () => setOn(consented()));
  return (
    <div className="setting-row">
      <div className="setting-text">
        <h3>{t("usage.title")}</h3>
        <p>
          {t("usage.hint")}{" "}
          <button type="button" className="link-button" onClick={() => void openExternal(legalPageUrl("privacy", i18n.language as Language))}>
            {t("usage.privacy")}
          </button>
        </p>
      </div>
      <Switch checked={on} label={t("usage.title")} onChange={(next) => usageReporter().setConsent(next)} testId="usage-switch" />
    </div>
  );
}
