import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { getRecentWorkspaces, type RecentWorkspace } from "../../api/workspaces";
import { useLoader } from "../../lib/useLoader";
import { chooseFolder } from "../../shell/commands";
import { Icon } from "../../ui/Icon";
import { useDialogFocus } from "../../ui/useDialogFocus";
import { TemporaryWorkspace } from "./TemporaryWorkspace";
import "./workspaces.css";

export interface WorkspaceChooserProps {
  /** This computer's recent workspaces; another machine's are read from it. */
  recent: RecentWorkspace[];
  /** The machine the workspace is opened on; null is this computer. */
  machine?: string | null;
  /** Opens the workspace; answers the refusal's text, or null once it is open. */
  onChoose: (path: string) => Promise<string | null>;
  onClose: () => void;
  /** Makes a temporary folder for the session; absent where none can be made. */
  onTemporary?: (git: boolean) => Promise<boolean>;
}

export function WorkspaceChooser({ recent: localRecent, machine = null, onChoose, onClose, onTemporary }: WorkspaceChooserProps) {
  const { t } = useTranslation();
  const [picking, setPicking] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const remote = useLoader(() => (machine ? getRecentWorkspaces(machine) : Promise.resolve(null)), machine ?? "");
  const recent = machine ? (remote.data ?? []) : localRecent;
  const choose = async (path: string) => {
    setRefusal(null);
    setRefusal(await onChoose(path));
  };
  const dialog = useRef<HTMLDivElement>(null);

  useDialogFocus(dialog, onClose);

  const browse = async () => {
    setPicking(true);
    try {
      const folder = await chooseFolder();
      if (folder) await choose(folder);
    } finally {
      setPicking(false);
    }
  };

  return (
    <div className="overlay" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        className="dialog workspace-chooser"
        role="dialog"
        aria-modal="true"
        aria-labelledby="workspace-chooser-title"
        tabIndex={-1}
        ref={dialog}
        data-testid="workspace-chooser"
      >
        <h2 id="workspace-chooser-title">{t("workspace.choose")}</h2>
        <p className="dialog-hint">{t("workspace.chooseHint")}</p>
        <h3 className="list-heading">{t("workspace.recent")}</h3>
        {recent.length === 0 ? (
          <p className="muted">{t("workspace.noRecent")}</p>
        ) : (
          <ul className="workspace-list">
            {recent.map((workspace) => (
              <li key={workspace.path}>
                <button
                  type="button"
                  className="workspace-item"
                  disabled={!workspace.exists}
                  onClick={() => void choose(workspace.path)}
                >
                  <Icon name="folder" size={16} />
                  <span className="workspace-path" dir="ltr">
                    {workspace.path}
                  </span>
                  {!workspace.exists && <span className="tag">{t("workspace.missing")}</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
        {refusal && (
          <p className="form-error" role="alert" data-testid="workspace-refused">
            {refusal}
          </p>
        )}
        {onTemporary && <TemporaryWorkspace create={onTemporary} />}
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onClose}>
            {t("workspace.cancel")}
          </button>
          <button type="button" className="button primary" disabled={picking} onClick={() => void browse()}>
            {t("workspace.browse")}
          </button>
        </div>
      </div>
    </div>
  );
}
