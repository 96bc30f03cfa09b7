import { getCloudStatus } from "../../api/cloudAccount";
import { knownCapabilities } from "../../api/service";
import { useLoader } from "../../lib/useLoader";
import { WINDOW_EVENTS } from "../../shell/events";

/** Whether the cloud's records can be read: always in cloud mode, else while signed in. */
export function useCloudSignedIn(): boolean {
  const signedIn = useLoader(
    () => (knownCapabilities().cloudMode ? Promise.resolve(true) : getCloudStatus().then((status) => status.signed_in, () => false)),
    "",
    WINDOW_EVENTS.cloudChanged,
  );
  return signedIn.data === true;
}
