import { useTranslation } from "react-i18next";
import { setWorkspaceTrust } from "../../api/workspaces";
import { useSave } from "../../lib/useLoader";

/** The session needs its workspace's commands trusted before the agent may run them. */
export function CommandTrustBanner({ workspace, onTrusted }: { workspace: string | null; onTrusted: () => void }) {
  const { t } = useTranslation();
  const { save, busy, error } = useSave(onTrusted);
  return (
    <div className="conversation-banner" data-testid="command-trust">
      <span>{t("conv.commandTrust")}</span>
      {workspace && (
        <button type="button" className="button small" disabled={busy} onClick={() => void save(() => setWorkspaceTrust(workspace, true))}>
          {t("conv.trustCommands")}
        </button>
      )}
      {error !== null && <span role="alert">{t("conv.trustFailed")}</span>}
    </div>
  );
}
