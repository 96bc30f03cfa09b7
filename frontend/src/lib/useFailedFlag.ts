import { useState } from "react";
import type { JsonObject } from "../api/json";

/** Runs requests and keeps whether the last one failed (refused or unanswered); `after` runs either way. */
export function useFailedFlag() {
  const [failed, setFailed] = useState(false);
  const track = (request: Promise<JsonObject>, after?: () => void) =>
    void request
      .then((reply) => setFailed(reply.ok === false))
      .catch(() => setFailed(true))
      .finally(after);
  return { failed, track };
}
