import { useState } from "react";
import { useTranslation } from "react-i18next";
import { disconnectSlackWorkspace, getSlackStatus } from "../../../api/connectors";
import { ErrorNote } from "../../../ui/Form";
import { ConfirmDisconnect } from "./ConfirmDisconnect";
import { useAction, useLoader } from "../../../lib/useLoader";
import { ApprovalOwners } from "./ApprovalOwners";
import { readSlackStatus } from "./records";
import { WorkspaceBrowser } from "./WorkspaceBrowser";

/** Slack's workspaces with their people and channels, and who may answer approvals there. */
export function SlackPanel({ onChanged }: { onChanged: () => void }) {
  const { t } = useTranslation();
  const status = useLoader(async () => readSlackStatus(await getSlackStatus()), "slack");
  const action = useAction(t("connectorProviders.failed"));
  const [open, setOpen] = useState<string | null>(null);
  const changed = () => {
    status.reload();
    onChanged();
  };
  const disconnectWorkspace = async (id: string) => {
    if (!(await action.run(() => disconnectSlackWorkspace(id)))) return;
    if (open === id) setOpen(null);
    changed();
  };
  if (!status.data) {
    return status.error ? <ErrorNote error={status.error} /> : <p className="muted">{t("connectorProviders.loading")}</p>;
  }
  const { workspaces, owners } = status.data;
  const title = t("connectorProviders.workspaces");
  return (
    <div className="provider-panel" data-testid="slack-panel">
      <section className="provider-section" aria-label={title}>
        <h5>{title}</h5>
        <ErrorNote error={action.error} />
        {workspaces.length === 0 ? (
          <p className="muted">{t("connectorProviders.noWorkspaces")}</p>
        ) : (
          <ul className="provider-list">
            {workspaces.map((workspace) => (
              <li key={workspace.id} className="provider-item" data-workspace={workspace.id}>
                <div className="connector-entry">
                  <span dir="auto">{workspace.name}</span>
                  <button
                    type="button"
                    className="button"
                    aria-expanded={open === workspace.id}
                    aria-label={t("connectorProviders.browse", { name: workspace.name })}
                    onClick={() => setOpen(open === workspace.id ? null : workspace.id)}
                  >
                    {t("connectorProviders.browseShort")}
                  </button>
                  <ConfirmDisconnect
                    name={workspace.name}
                    question={t("connectorProviders.disconnectWorkspaceAsk", { name: workspace.name })}
                    disabled={action.busy}
                    onConfirm={() => void disconnectWorkspace(workspace.id)}
                  />
                </div>
                {open === workspace.id && <WorkspaceBrowser workspace={workspace} onChanged={changed} />}
              </li>
            ))}
          </ul>
        )}
      </section>
      <ApprovalOwners connector="slack" owners={owners} onChanged={changed} />
    </div>
  );
}
