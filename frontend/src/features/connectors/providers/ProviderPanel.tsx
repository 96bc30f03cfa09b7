import { listOf } from "../../../api/json";
import type { Connector } from "../../../api/connectors";
import { ApprovalOwners } from "./ApprovalOwners";
import { GithubInstallations } from "./GithubInstallations";
import { GmailFilters } from "./GmailFilters";
import { HubspotPortals } from "./HubspotPortals";
import { MachineSlack } from "./MachineSlack";
import { readPeopleList } from "./records";
import { SlackPanel } from "./SlackPanel";
import "./providers.css";

/** The page of a connection that only its own service has; on a machine only Slack's channels have one. */
export function ProviderPanel({ connector, machineId, onChanged }: { connector: Connector; machineId: string | null; onChanged: () => void }) {
  if (machineId) return connector.name === "slack" && connector.connected ? <MachineSlack connector={connector} machineId={machineId} onChanged={onChanged} /> : null;
  // The GitHub app can stay installed on accounts while the connection itself is off.
  if (connector.name === "github") return <GithubInstallations onChanged={onChanged} />;
  if (!connector.connected) return null;
  switch (connector.name) {
    case "slack":
      return <SlackPanel onChanged={onChanged} />;
    case "telegram":
      return <ApprovalOwners connector="telegram" owners={readPeopleList(listOf(connector.raw, "approval_owners"))} onChanged={onChanged} />;
    case "gmail":
      // A fresh record (after a save or elsewhere) starts a fresh draft.
      return <GmailFilters key={JSON.stringify(connector.raw.filters ?? null)} connector={connector} onChanged={onChanged} />;
    case "hubspot":
      return <HubspotPortals connector={connector} onChanged={onChanged} />;
    default:
      return null;
  }
}
