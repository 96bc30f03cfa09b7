import { useState } from "react";
import { useTranslation } from "react-i18next";
import { answerUnauthorized, disallowUser, disconnectAccount, makeAccountDefault, type Connector } from "../../api/connectors";
import { isObject, text, type JsonObject } from "../../api/json";
import { AllowUserForm } from "./AllowUserForm";

const entries = (value: unknown): JsonObject[] => (Array.isArray(value) ? value.filter(isObject) : []);

/** Accounts, allowed users and unauthorised requests of a connection on this computer. */
export function ConnectorDetails({ connector, onChanged }: { connector: Connector; onChanged: () => void }) {
  const { t } = useTranslation();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const run = (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    action()
      .then(onChanged, (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => setBusy(false));
  };
  const accounts = entries(connector.raw.accounts);
  const allowed = entries(connector.raw.allowed_users);
  const unauthorized = entries(connector.raw.unauthorized);
  // A record that keeps a list of allowed people also takes people allowed by hand.
  const allowsPeople = Array.isArray(connector.raw.allowed_users);
  if (accounts.length + allowed.length + unauthorized.length === 0 && !allowsPeople) return null;
  return (
    <div className="connector-details">
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {accounts.length > 0 && (
        <section aria-label={t("connectors.accounts")}>
          <h5>{t("connectors.accounts")}</h5>
          <ul>
            {accounts.map((account) => {
              const id = text(account.id) ?? "";
              return (
                <li key={id} className="connector-entry">
                  <span dir="auto">{text(account.label) ?? id}</span>
                  {account.default === true ? (
                    <span className="tag">{t("connectors.default")}</span>
                  ) : (
                    <button type="button" className="button" disabled={busy} onClick={() => run(() => makeAccountDefault(connector.name, id))}>
                      {t("connectors.makeDefault")}
                    </button>
                  )}
                  <button type="button" className="button" disabled={busy} onClick={() => run(() => disconnectAccount(connector.name, id))}>
                    {t("connectors.disconnectAccount", { name: text(account.label) ?? id })}
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      )}
      {allowsPeople && (
        <section aria-label={t("connectors.allowedUsers")}>
          <h5>{t("connectors.allowedUsers")}</h5>
          {allowed.length === 0 && <p className="muted">{t("connectorProviders.nobodyAllowed")}</p>}
          <ul>
            {allowed.map((user) => {
              const id = text(user.user_id) ?? "";
              return (
                <li key={id} className="connector-entry">
                  <span dir="auto">{text(user.name) ?? id}</span>
                  <button
                    type="button"
                    className="button"
                    disabled={busy}
                    onClick={() => run(() => disallowUser(connector.name, { user_id: id, team_id: text(user.team_id) }))}
                  >
                    {t("connectors.removeUser", { name: text(user.name) ?? id })}
                  </button>
                </li>
              );
            })}
          </ul>
          <AllowUserForm connector={connector.name} withTeam={connector.name === "slack"} onAllowed={onChanged} />
        </section>
      )}
      {unauthorized.length > 0 && (
        <section aria-label={t("connectors.unauthorized")}>
          <h5>{t("connectors.unauthorized")}</h5>
          <ul>
            {unauthorized.map((user) => {
              const id = text(user.user_id) ?? "";
              return (
                <li key={id} className="connector-entry">
                  <span dir="auto">{text(user.name) ?? id}</span>
                  <button type="button" className="button" disabled={busy} onClick={() => run(() => answerUnauthorized(connector.name, id, "allow"))}>
                    {t("connectors.allow")}
                  </button>
                  <button type="button" className="button" disabled={busy} onClick={() => run(() => answerUnauthorized(connector.name, id, "deny"))}>
                    {t("connectors.deny")}
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      )}
    </div>
  );
}
