import { getCloudStatus } from "../../api/cloudAccount";
import type { JsonObject } from "../../api/json";
import { useSingleFlightRead } from "../../lib/useSingleFlightRead";
import { pollCloudStatus } from "./cloudStatusPolling";

export type CloudStatus = JsonObject & { signed_in: boolean };

/** The cloud account's status, kept fresh while the view is open; one read at a time. */
export function useCloudStatus() {
  const { value, error, read, setValue } = useSingleFlightRead<CloudStatus>(getCloudStatus, (run) => pollCloudStatus(run));
  return { status: value, error, read, setStatus: setValue };
}
