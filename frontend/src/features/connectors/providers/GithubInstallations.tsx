import { useTranslation } from "react-i18next";
import { disconnectGithubInstallation, getGithubStatus } from "../../../api/connectors";
import { ErrorNote } from "../../../ui/Form";
import { ConfirmDisconnect } from "./ConfirmDisconnect";
import { useAction, useLoader } from "../../../lib/useLoader";
import { readInstallations, type Installation } from "./records";

function reach(t: (key: string, options?: Record<string, unknown>) => string, installation: Installation): string {
  if (installation.repositories === "all") return t("connectorProviders.allRepositories");
  if (installation.repositories === null) return "";
  return t("connectorProviders.repositories", { count: installation.repositories });
}

/** The accounts and organisations where the GitHub app is installed. */
export function GithubInstallations({ onChanged }: { onChanged: () => void }) {
  const { t } = useTranslation();
  const status = useLoader(async () => readInstallations(await getGithubStatus()), "github");
  const action = useAction(t("connectorProviders.failed"));
  const remove = async (id: string) => {
    if (!(await action.run(() => disconnectGithubInstallation(id)))) return;
    status.reload();
    onChanged();
  };
  const installations = status.data;
  // Nothing to show before the app is installed anywhere.
  if (installations?.length === 0 && !action.error) return null;
  const title = t("connectorProviders.installations");
  return (
    <section className="provider-section" aria-label={title} data-testid="github-installations">
      <h5>{title}</h5>
      <ErrorNote error={status.error ?? action.error} />
      {installations === null
        ? !status.error && <p className="muted">{t("connectorProviders.loading")}</p>
        : installations.length > 0 && (
            <ul className="provider-list">
              {installations.map((installation) => (
                <li key={installation.id} className="connector-entry" data-installation={installation.id}>
                  <span dir="auto">{installation.account}</span>
                  {installation.kind && <span className="tag">{installation.kind}</span>}
                  <span className="muted">{reach(t, installation)}</span>
                  <ConfirmDisconnect
                    name={installation.account}
                    question={t("connectorProviders.disconnectInstallationAsk", { name: installation.account })}
                    disabled={action.busy}
                    onConfirm={() => void remove(installation.id)}
                  />
                </li>
              ))}
            </ul>
          )}
    </section>
  );
}
