import { useTranslation } from "react-i18next";
import { getTrustedWorkspaces, setWorkspaceTrust } from "../../api/workspaces";
import { useLoader, useSave } from "../../lib/useLoader";
import { chooseFolder } from "../../shell/commands";
import { ErrorNote } from "../../ui/Form";

/** Folders whose commands the agent may run without asking to trust them first. */
export function TrustedWorkspacesGroup() {
  const { t } = useTranslation();
  const trusted = useLoader(getTrustedWorkspaces, "");
  const { save, busy, error } = useSave(trusted.reload);
  const trustFolder = async () => {
    const path = await chooseFolder();
    if (path) void save(() => setWorkspaceTrust(path, true));
  };
  return (
    <div className="settings-group" data-testid="trusted-workspaces">
      <h3 className="group-title">{t("trust.title")}</h3>
      <p className="muted">{t("trust.hint")}</p>
      <ErrorNote error={trusted.error ?? error} />
      {trusted.data && trusted.data.length === 0 && <p className="muted">{t("trust.none")}</p>}
      {trusted.data && trusted.data.length > 0 && (
        <ul className="plain-list">
          {trusted.data.map((path) => (
            <li key={path} className="setting-row" data-trusted-path={path}>
              <div className="setting-text">
                <p className="path-value" dir="ltr">
                  {path}
                </p>
              </div>
              <button
                type="button"
                className="button small"
                disabled={busy}
                aria-label={t("trust.untrustNamed", { path })}
                onClick={() => void save(() => setWorkspaceTrust(path, false))}
              >
                {t("trust.untrust")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="form-row">
        <button type="button" className="button" disabled={busy} onClick={() => void trustFolder()}>
          {t("trust.add")}
        </button>
      </div>
    </div>
  );
}
