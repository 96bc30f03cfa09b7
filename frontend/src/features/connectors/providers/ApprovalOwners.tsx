import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { addApprovalOwner, removeApprovalOwner, type ApprovalConnector } from "../../../api/connectors";
import { ErrorNote, Field } from "../../../ui/Form";
import { useAction } from "../../../lib/useLoader";
import type { Person } from "./records";

/** The people whose answer counts when the assistant asks for an approval in Slack or Telegram. */
export function ApprovalOwners({ connector, owners, onChanged }: { connector: ApprovalConnector; owners: Person[]; onChanged: () => void }) {
  const { t } = useTranslation();
  const action = useAction(t("connectorProviders.failed"));
  const [userId, setUserId] = useState("");
  const [name, setName] = useState("");
  const change = async (send: () => Promise<unknown>) => {
    if (await action.run(send)) onChanged();
  };
  const add = async (event: FormEvent) => {
    event.preventDefault();
    const id = userId.trim();
    if (!id) return;
    const added = await action.run(() => addApprovalOwner(connector, id, name.trim() || undefined));
    if (!added) return;
    setUserId("");
    setName("");
    onChanged();
  };
  const title = t("connectorProviders.approvalOwners");
  return (
    <section className="provider-section" aria-label={title} data-testid={`approval-owners-${connector}`}>
      <h5>{title}</h5>
      <p className="muted">{t("connectorProviders.approvalOwnersHint")}</p>
      <ErrorNote error={action.error} />
      {owners.length === 0 ? (
        <p className="muted">{t("connectorProviders.noApprovalOwners")}</p>
      ) : (
        <ul className="provider-list">
          {owners.map((owner) => (
            <li key={owner.user_id} className="connector-entry">
              <span dir="auto">{owner.name}</span>
              {owner.name !== owner.user_id && <span className="muted">{owner.user_id}</span>}
              <button type="button" className="button" disabled={action.busy} onClick={() => void change(() => removeApprovalOwner(connector, owner.user_id))}>
                {t("connectorProviders.removeOwner", { name: owner.name })}
              </button>
            </li>
          ))}
        </ul>
      )}
      <form className="provider-form" onSubmit={(event) => void add(event)}>
        <Field label={t(`connectorProviders.ownerId.${connector}`)} value={userId} onChange={setUserId} dir="ltr" testId="owner-id" />
        <Field label={t("connectorProviders.nameOptional")} value={name} onChange={setName} testId="owner-name" />
        <button type="submit" className="button" disabled={action.busy || !userId.trim()}>
          {t("connectorProviders.addOwner")}
        </button>
      </form>
    </section>
  );
}
