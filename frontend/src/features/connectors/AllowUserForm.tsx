import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { allowUser } from "../../api/connectors";
import { ErrorNote, Field } from "../../ui/Form";
import { useAction } from "../../lib/useLoader";

/** Allows one person by their id, for people the app has not heard from yet. */
export function AllowUserForm({ connector, withTeam, onAllowed }: { connector: string; withTeam: boolean; onAllowed: () => void }) {
  const { t } = useTranslation();
  const action = useAction(t("connectorProviders.failed"));
  const [userId, setUserId] = useState("");
  const [teamId, setTeamId] = useState("");
  const [name, setName] = useState("");
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const user: { user_id: string; team_id?: string; name?: string } = { user_id: userId.trim() };
    if (withTeam && teamId.trim()) user.team_id = teamId.trim();
    if (name.trim()) user.name = name.trim();
    if (!user.user_id || !(await action.run(() => allowUser(connector, user)))) return;
    setUserId("");
    setTeamId("");
    setName("");
    onAllowed();
  };
  return (
    <form className="connector-form" onSubmit={(event) => void submit(event)} aria-label={t("connectorProviders.allowByHand")} data-testid={`allow-form-${connector}`}>
      <Field label={t("connectorProviders.userId")} value={userId} onChange={setUserId} dir="ltr" testId="allow-user-id" />
      {withTeam && <Field label={t("connectorProviders.teamIdOptional")} value={teamId} onChange={setTeamId} dir="ltr" testId="allow-team-id" />}
      <Field label={t("connectorProviders.nameOptional")} value={name} onChange={setName} testId="allow-name" />
      <button type="submit" className="button" disabled={action.busy || !userId.trim()}>
        {t("connectorProviders.allowByHand")}
      </button>
      <ErrorNote error={action.error} />
    </form>
  );
}
