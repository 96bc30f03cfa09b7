import { useTranslation } from "react-i18next";
import { getSubscriptions, removeSubscription } from "../../api/cloud";
import { useEditableList } from "../../lib/useEditableList";
import { ErrorNote } from "../../ui/Form";
import { readAll, readSubscription } from "./cloudRecordRules";

/** The sources the cloud account follows for connected apps; a source can be dropped. */
export function Subscriptions({ connector }: { connector?: string }) {
  const { t } = useTranslation();
  const list = useEditableList(() => getSubscriptions(connector).then((l) => readAll(l, readSubscription)), connector ?? "", t("forms.failed"));
  return (
    <div className="settings-group" data-testid="cloud-subscriptions">
      <h3 className="group-title">{t("cloudRecords.subscriptions")}</h3>
      <ErrorNote error={list.loadError} />
      {list.data?.length === 0 && <p className="muted">{t("cloudRecords.noSubscriptions")}</p>}
      {list.data && list.data.length > 0 && (
        <ul className="plain-list">
          {list.data.map((subscription) => (
            <li key={subscription.source} className="setting-row" data-source={subscription.source}>
              <div className="setting-text">
                <h3 dir="auto">{subscription.title}</h3>
                {subscription.title !== subscription.source && <p dir="ltr">{subscription.source}</p>}
              </div>
              <button type="button" className="button" disabled={list.busy} onClick={() => void list.change(() => removeSubscription(subscription.source))}>
                {t("cloudRecords.removeSubscription", { title: subscription.title })}
              </button>
            </li>
          ))}
        </ul>
      )}
      <ErrorNote error={list.error} />
    </div>
  );
}
