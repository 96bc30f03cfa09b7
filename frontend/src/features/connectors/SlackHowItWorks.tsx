import { useState } from "react";
import { useTranslation } from "react-i18next";
import { readFlag, STORAGE_KEYS, writeFlag } from "../../shell/storage";

/** The Slack help panel; whether it is folded is remembered. */
export function SlackHowItWorks() {
  const { t } = useTranslation();
  const [collapsed, setCollapsed] = useState(() => readFlag(STORAGE_KEYS.slackHowItWorksCollapsed, false));
  const toggle = () => {
    writeFlag(STORAGE_KEYS.slackHowItWorksCollapsed, !collapsed);
    setCollapsed(!collapsed);
  };
  return (
    <section className="connector-help" aria-labelledby="slack-help-title">
      <button type="button" className="link-button" aria-expanded={!collapsed} onClick={toggle} id="slack-help-title">
        {t("connectors.slackHowItWorks")}
      </button>
      {!collapsed && <p className="muted">{t("connectors.slackHowItWorksText")}</p>}
    </section>
  );
}
