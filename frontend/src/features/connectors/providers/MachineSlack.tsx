import { useTranslation } from "react-i18next";
import { listOf } from "../../../api/json";
import type { Connector } from "../../../api/connectors";
import { readWorkspaces } from "./records";
import { WorkspaceList } from "./WorkspaceList";

/** The channels a machine's Slack connection reaches, per workspace its record lists. */
export function MachineSlack({ connector, machineId, onChanged }: { connector: Connector; machineId: string; onChanged: () => void }) {
  const { t } = useTranslation();
  const workspaces = readWorkspaces(listOf(connector.raw, "workspaces"));
  if (workspaces.length === 0) return null;
  const title = t("connectorProviders.workspaces");
  return (
    <section className="provider-section" aria-label={title} data-testid="machine-slack">
      <h5>{title}</h5>
      <WorkspaceList workspaces={workspaces} machineId={machineId} onChanged={onChanged} />
    </section>
  );
}
