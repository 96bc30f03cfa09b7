import { listOf } from "../../../api/json";
import type { Connector } from "../../../api/connectors";
import { ApprovalOwners } from "./ApprovalOwners";
import { GithubInstallations } from "./GithubInstallations";
import { GmailFilters } from "./GmailFilters";
import { HubspotPortals } from "./HubspotPortals";
import { readPeopleList } from "./records";
import { SlackPanel } from "./SlackPanel";
import "./providers.css";

/** The page of this computer's connection that only its own service has. */
export function ProviderPanel({ connector, onChanged }: { connector: Connector; onChanged: () => void }) {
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
