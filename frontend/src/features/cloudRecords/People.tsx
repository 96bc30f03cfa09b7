import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { addPerson, getPeople, removePerson } from "../../api/cloud";
import { useEditableList } from "../../lib/useEditableList";
import { ErrorNote } from "../../ui/Form";
import { ConnectorField } from "../connectors/ConnectorField";
import { readAll, readPerson } from "./cloudRecordRules";

/** The people of one connector and scope whom the cloud lets use it: list, add, remove. Without a scope the list is the connector's. */
export function People({ connector, scope }: { connector: string; scope: string }) {
  const { t } = useTranslation();
  const people = useEditableList(() => getPeople(connector, scope || undefined).then((list) => readAll(list, readPerson)), `${connector}\n${scope}`, t("forms.failed"));
  const [member, setMember] = useState("");
  const [name, setName] = useState("");

  const add = (event: FormEvent) => {
    event.preventDefault();
    void people.change(() => addPerson(connector, scope, member.trim(), name.trim())).then((done) => {
      if (!done) return;
      setMember("");
      setName("");
    });
  };
  return (
    <section className="cloud-people" data-testid="cloud-people" aria-label={t("cloudRecords.people")}>
      <h5 className="cloud-records-heading">{t("cloudRecords.people")}</h5>
      <ErrorNote error={people.loadError} />
      {people.data?.length === 0 && <p className="muted">{t("cloudRecords.noPeople")}</p>}
      {people.data && people.data.length > 0 && (
        <ul className="plain-list">
          {people.data.map((person) => (
            <li key={person.member} className="connector-entry" data-member={person.member}>
              <span dir="auto">{person.name || person.member}</span>
              {person.name && (
                <span className="muted" dir="ltr">
                  {person.member}
                </span>
              )}
              <button type="button" className="button" disabled={people.busy} onClick={() => void people.change(() => removePerson(connector, scope, person.member))}>
                {t("cloudRecords.removePerson", { name: person.name || person.member })}
              </button>
            </li>
          ))}
        </ul>
      )}
      <form className="connector-form" onSubmit={add}>
        <ConnectorField label={t("cloudRecords.member")} value={member} onChange={setMember} dir="ltr" />
        <ConnectorField label={t("cloudRecords.memberName")} value={name} onChange={setName} dir="auto" />
        <button type="submit" className="button" disabled={people.busy || !member.trim()}>
          {t("cloudRecords.addPerson")}
        </button>
      </form>
      <ErrorNote error={people.error} />
    </section>
  );
}
