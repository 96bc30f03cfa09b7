import { useTranslation } from "react-i18next";
import { disconnectSlackWorkspace, getSlackStatus } from "../../../api/connectors";
import { ErrorNote } from "../../../ui/Form";
import { ConfirmDisconnect } from "./ConfirmDisconnect";
import { useAction, useLoader } from "../../../lib/useLoader";
import { ApprovalOwners } from "./ApprovalOwners";
import { readSlackStatus } from "./records";
import { WorkspaceList } from "./WorkspaceList";

/** Slack's workspaces with their people and channels, and who may answer approvals there. */
export function SlackPanel({ onChanged }: { onChanged: () => void }) {
  const { t } = useTranslation();
  const status = useLoader(async () => readSlackStatus(await getSlackStatus()), "slack");
  const action = useAction(t("connectorProviders.failed"));
  const changed = () => {
    status.reload();
    onChanged();
  };
  const disconnectWorkspace = async (id: string) => {
    if (await action.run(() => disconnectSlackWorkspace(id))) changed();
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
        <WorkspaceList
          workspaces={workspaces}
          machineId={null}
          onChanged={changed}
          actions={(workspace) => (
            <ConfirmDisconnect
              name={workspace.name}
              question={t("connectorProviders.disconnectWorkspaceAsk", { name: workspace.name })}
              disabled={action.busy}
              onConfirm={() => void disconnectWorkspace(workspace.id)}
            />
          )}
        />
      </section>
      <ApprovalOwners connector="slack" owners={owners} onChanged={changed} />
    </div>
  );
}
