import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { defaultHubspotPortal, disconnectHubspotPortal, setHubspotHiddenFields, type Connector } from "../../../api/connectors";
import { ErrorNote, Field } from "../../../ui/Form";
import { useAction } from "../../../lib/useLoader";
import { readHiddenFields, readPortals, withHiddenField } from "./records";

/** HubSpot portals (default and disconnect) and the record fields the assistant must not see. */
export function HubspotPortals({ connector, onChanged }: { connector: Connector; onChanged: () => void }) {
  const { t } = useTranslation();
  const action = useAction(t("connectorProviders.failed"));
  const [field, setField] = useState("");
  const portals = readPortals(connector.raw);
  const hidden = readHiddenFields(connector.raw);
  const change = async (send: () => Promise<unknown>) => {
    const done = await action.run(send);
    if (done) onChanged();
    return done;
  };
  const hide = async (event: FormEvent) => {
    event.preventDefault();
    const next = withHiddenField(hidden, field);
    if (next === hidden) return setField("");
    if (await change(() => setHubspotHiddenFields(next))) setField("");
  };
  const portalsTitle = t("connectorProviders.portals");
  const hiddenTitle = t("connectorProviders.hiddenFields");
  return (
    <div className="provider-panel" data-testid="hubspot-panel">
      <ErrorNote error={action.error} />
      {portals.length > 0 && (
        <section className="provider-section" aria-label={portalsTitle}>
          <h5>{portalsTitle}</h5>
          <ul className="provider-list">
            {portals.map((portal) => (
              <li key={portal.id} className="connector-entry" data-portal={portal.id}>
                <span dir="auto">{portal.name}</span>
                {portal.default ? (
                  <span className="tag">{t("connectorProviders.default")}</span>
                ) : (
                  <button type="button" className="button" disabled={action.busy} onClick={() => void change(() => defaultHubspotPortal(portal.id))}>
                    {t("connectorProviders.makeDefault", { name: portal.name })}
                  </button>
                )}
                <button type="button" className="button" disabled={action.busy} onClick={() => void change(() => disconnectHubspotPortal(portal.id))}>
                  {t("connectorProviders.disconnectNamed", { name: portal.name })}
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
      <section className="provider-section" aria-label={hiddenTitle}>
        <h5>{hiddenTitle}</h5>
        <p className="muted">{t("connectorProviders.hiddenFieldsHint")}</p>
        {hidden.length > 0 && (
          <ul className="provider-list">
            {hidden.map((name) => (
              <li key={name} className="connector-entry">
                <code>{name}</code>
                <button
                  type="button"
                  className="button"
                  disabled={action.busy}
                  onClick={() => void change(() => setHubspotHiddenFields(hidden.filter((f) => f !== name)))}
                >
                  {t("connectorProviders.showField", { name })}
                </button>
              </li>
            ))}
          </ul>
        )}
        <form className="provider-form" onSubmit={(event) => void hide(event)}>
          <Field label={t("connectorProviders.fieldName")} value={field} onChange={setField} dir="ltr" testId="hidden-field" />
          <button type="submit" className="button" disabled={action.busy || !field.trim()}>
            {t("connectorProviders.hideField")}
          </button>
        </form>
      </section>
    </div>
  );
}
