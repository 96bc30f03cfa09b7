import { useState } from "react";
import { useTranslation } from "react-i18next";
import { setWorkspaceTrust } from "../../api/workspaces";
import { saveFailure } from "../../lib/useLoader";

/** The session needs its workspace's commands trusted before the agent may run them. */
export function CommandTrustBanner({ workspace, onTrusted }: { workspace: string | null; onTrusted: () => void }) {
  const { t } = useTranslation();
  const [state, setState] = useState<"asking" | "busy" | "failed">("asking");
  const trust = (path: string) => {
    setState("busy");
    setWorkspaceTrust(path, true)
      .then((reply) => {
        if (saveFailure(reply, "failed")) throw new Error("failed");
        onTrusted();
      })
      .catch(() => setState("failed"));
  };
  return (
    <div className="conversation-banner" data-testid="command-trust">
      <span>{t("conv.commandTrust")}</span>
      {workspace && (
        <button type="button" className="button small" disabled={state === "busy"} onClick={() => trust(workspace)}>
          {t("conv.trustCommands")}
        </button>
      )}
      {state === "failed" && <span role="alert">{t("conv.trustFailed")}</span>}
    </div>
  );
}
