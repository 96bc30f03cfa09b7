import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Workspace } from "./records";
import { WorkspaceBrowser } from "./WorkspaceBrowser";

/** Slack workspaces, each opening its people and channels (only channels on a machine). */
export function WorkspaceList({
  workspaces,
  machineId,
  onChanged,
  actions,
}: {
  workspaces: Workspace[];
  /** null: this computer. */
  machineId: string | null;
  onChanged: () => void;
  actions?: (workspace: Workspace) => ReactNode;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState<string | null>(null);
  if (workspaces.length === 0) return <p className="muted">{t("connectorProviders.noWorkspaces")}</p>;
  return (
    <ul className="provider-list">
      {workspaces.map((workspace) => (
        <li key={workspace.id} className="provider-item" data-workspace={workspace.id}>
          <div className="connector-entry">
            <span dir="auto">{workspace.name}</span>
            <button
              type="button"
              className="button"
              aria-expanded={open === workspace.id}
              aria-label={t(machineId ? "connectorProviders.channelsOf" : "connectorProviders.browse", { name: workspace.name })}
              onClick={() => setOpen(open === workspace.id ? null : workspace.id)}
            >
              {t(machineId ? "connectorProviders.channels" : "connectorProviders.browseShort")}
            </button>
            {actions?.(workspace)}
          </div>
          {open === workspace.id && <WorkspaceBrowser workspace={workspace} machineId={machineId} onChanged={onChanged} />}
        </li>
      ))}
    </ul>
  );
}
