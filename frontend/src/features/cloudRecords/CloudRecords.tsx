import { CloudConnections } from "./CloudConnections";
import { GithubConfigurations } from "./GithubConfigurations";
import { Subscriptions } from "./Subscriptions";
import { useCloudSignedIn } from "./useCloudSignedIn";

/** What the cloud account keeps for connected apps; `connector` narrows it to one app. */
export function CloudRecords({ connector }: { connector?: string }) {
  const signedIn = useCloudSignedIn();
  if (!signedIn) return null;
  return (
    <>
      <CloudConnections connector={connector} />
      <Subscriptions connector={connector} />
      {connector === "github" && <GithubConfigurations />}
    </>
  );
}
