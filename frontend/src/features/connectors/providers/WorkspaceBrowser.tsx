import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { addApprovalOwner, allowUser, getSlackChannels, getSlackDirectory } from "../../../api/connectors";
import { ErrorNote } from "../../../ui/Form";
import { Segmented } from "../../../ui/Segmented";
import { useAction, useLoader } from "../../../lib/useLoader";
import { readChannels, readDirectory, type Channel, type DirectoryEntry, type Workspace } from "./records";

type Kind = "people" | "channels";

type Found = { kind: "people"; people: DirectoryEntry[] } | { kind: "channels"; channels: Channel[] };

// The answer carries its kind, so a list still shown from before a switch is never read as the other kind.
async function search(kind: Kind, machineId: string | null, workspace: string, q: string): Promise<Found> {
  if (kind === "people") return { kind, people: readDirectory(await getSlackDirectory(workspace, q)) };
  return { kind, channels: readChannels(await getSlackChannels(machineId, workspace, q)) };
}

/**
 * Finds people and channels of one Slack workspace; people found can be allowed or made approval owners.
 * The directory and those choices belong to this computer, so a machine's workspace offers its channels only.
 */
export function WorkspaceBrowser({ workspace, machineId, onChanged }: { workspace: Workspace; machineId: string | null; onChanged: () => void }) {
  const { t } = useTranslation();
  const [kind, setKind] = useState<Kind>(machineId ? "channels" : "people");
  const [typed, setTyped] = useState("");
  const [q, setQ] = useState("");
  const found = useLoader(() => search(kind, machineId, workspace.id, q), `${machineId ?? ""}:${workspace.id}:${kind}:${q}`);
  const action = useAction(t("connectorProviders.failed"));
  const inputId = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const next = typed.trim();
    // The same words again still ask again: the workspace may have changed since.
    if (next === q) found.reload();
    else setQ(next);
  };
  const act = async (send: () => Promise<unknown>) => {
    if (await action.run(send)) onChanged();
  };
  const results = found.data;
  const count = results === null ? 0 : results.kind === "people" ? results.people.length : results.channels.length;
  return (
    <div className="workspace-browser" data-testid={`workspace-browser-${workspace.id}`}>
      {!machineId && (
        <Segmented<Kind>
          label={t("connectorProviders.browse", { name: workspace.name })}
          value={kind}
          onChange={(next) => {
            setKind(next);
            setTyped("");
            setQ("");
          }}
          options={[
            { value: "people", label: t("connectorProviders.people") },
            { value: "channels", label: t("connectorProviders.channels") },
          ]}
        />
      )}
      <form className="provider-form" role="search" onSubmit={submit}>
        <label htmlFor={inputId} className="visually-hidden">
          {t(kind === "people" ? "connectorProviders.searchPeople" : "connectorProviders.searchChannels")}
        </label>
        <input
          id={inputId}
          className="input"
          type="search"
          dir="auto"
          value={typed}
          placeholder={t(kind === "people" ? "connectorProviders.searchPeople" : "connectorProviders.searchChannels")}
          onChange={(event) => setTyped(event.target.value)}
        />
        <button type="submit" className="button">
          {t("connectorProviders.search")}
        </button>
      </form>
      <ErrorNote error={found.error ?? action.error} />
      {results === null ? (
        !found.error && <p className="muted">{t("connectorProviders.loading")}</p>
      ) : count === 0 ? (
        <p className="muted" role="status">
          {t("connectorProviders.nothingFound")}
        </p>
      ) : results.kind === "people" ? (
        <ul className="provider-list" aria-label={t("connectorProviders.people")}>
          {results.people.map((person) => (
            <li key={person.id} className="connector-entry">
              <span dir="auto">{person.name}</span>
              {person.detail && <span className="muted">{person.detail}</span>}
              <button
                type="button"
                className="button"
                disabled={action.busy}
                aria-label={t("connectorProviders.allowPerson", { name: person.name })}
                onClick={() => void act(() => allowUser("slack", { user_id: person.id, team_id: workspace.id, name: person.name }))}
              >
                {t("connectorProviders.allow")}
              </button>
              <button
                type="button"
                className="button"
                disabled={action.busy}
                aria-label={t("connectorProviders.makeOwner", { name: person.name })}
                onClick={() => void act(() => addApprovalOwner("slack", person.id, person.name))}
              >
                {t("connectorProviders.makeOwnerShort")}
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <ul className="provider-list" aria-label={t("connectorProviders.channels")}>
          {results.channels.map((channel) => (
            <li key={channel.id} className="connector-entry">
              <span dir="auto">#{channel.name}</span>
              {channel.private && <span className="tag">{t("connectorProviders.private")}</span>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
