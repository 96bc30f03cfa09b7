import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { ErrorNote } from "../../ui/Form";

/** The chooser's offer of a throwaway folder for the session; `create` answers whether one was made. */
export function TemporaryWorkspace({ create }: { create: (git: boolean) => Promise<boolean> }) {
  const { t } = useTranslation();
  const gitId = useId();
  const [git, setGit] = useState(true);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const run = async () => {
    setBusy(true);
    setFailed(false);
    const made = await create(git).catch(() => false);
    setBusy(false);
    setFailed(!made);
  };
  return (
    <div className="temporary-workspace" data-testid="temporary-workspace">
      <h3 className="list-heading">{t("tempWorkspace.title")}</h3>
      <p className="muted">{t("tempWorkspace.hint")}</p>
      <div className="temporary-workspace-row">
        <label htmlFor={gitId} className="checkbox-label">
          <input id={gitId} type="checkbox" checked={git} onChange={(event) => setGit(event.target.checked)} />
          {t("tempWorkspace.git")}
        </label>
        <button type="button" className="button" disabled={busy} onClick={() => void run()}>
          {t("tempWorkspace.create")}
        </button>
      </div>
      <ErrorNote error={failed ? t("tempWorkspace.failed") : null} />
    </div>
  );
}
