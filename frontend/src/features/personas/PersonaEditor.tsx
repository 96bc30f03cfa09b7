import { useState } from "react";
import { useTranslation } from "react-i18next";
import { getPersona, savePersona, setPersonaConnection, type PersonaDetails } from "../../api/personas";
import { useLoader, useSave } from "../../lib/useLoader";
import { CancelSave, ErrorNote, Field, TextArea } from "../../ui/Form";
import { SettingRow, SwitchRow } from "../../ui/SettingRow";
import { Switch } from "../../ui/Switch";
import { uniquePersonaId } from "./personaRules";

function Connections({ persona, machineId }: { persona: PersonaDetails; machineId?: string | null }) {
  const { t } = useTranslation();
  const [connections, setConnections] = useState(persona.connections);
  const { save, busy, error } = useSave();
  const names = Object.keys(connections).sort();
  if (names.length === 0) return null;
  const toggle = (connector: string, enabled: boolean) => {
    setConnections((was) => ({ ...was, [connector]: enabled }));
    void save(() => setPersonaConnection(persona.id, connector, enabled, machineId)).then(
      (done) => done || setConnections((was) => ({ ...was, [connector]: !enabled })),
    );
  };
  return (
    <div className="persona-connections" data-testid="persona-connections">
      <h4>{t("personas.connections")}</h4>
      {names.map((connector) => (
        <SettingRow key={connector} title={connector} titleDir="auto">
          <Switch
            checked={connections[connector] === true}
            disabled={busy}
            label={t("personas.connection", { name: connector })}
            onChange={(enabled) => toggle(connector, enabled)}
          />
        </SettingRow>
      ))}
      <ErrorNote error={error} />
    </div>
  );
}

function DraftForm({
  initial,
  takenIds,
  machineId,
  onDone,
}: {
  initial: PersonaDetails | null;
  takenIds: string[];
  machineId?: string | null;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState(initial?.name ?? "");
  const [description, setDescription] = useState(initial?.description ?? "");
  const [instructions, setInstructions] = useState(initial?.instructions ?? "");
  const [requiresFolder, setRequiresFolder] = useState(initial?.requires_folder ?? false);
  const { save, busy, error, setError } = useSave(onDone);
  const submit = () => {
    const trimmed = name.trim();
    if (!trimmed) return setError(t("personas.nameRequired"));
    const id = initial?.id ?? uniquePersonaId(trimmed, takenIds);
    void save(() =>
      savePersona({ id, name: trimmed, description: description.trim(), instructions: instructions.trim(), requires_folder: requiresFolder }, machineId),
    );
  };
  return (
    <div className="form-stack">
      <Field label={t("personas.name")} value={name} onChange={setName} />
      <Field label={t("personas.description")} value={description} onChange={setDescription} />
      <TextArea label={t("personas.instructions")} value={instructions} onChange={setInstructions} rows={6} />
      <SwitchRow title={t("personas.requiresFolder")} hint={t("personas.requiresFolderHint")} checked={requiresFolder} onChange={setRequiresFolder} />
      <ErrorNote error={error} />
      <CancelSave onCancel={onDone} onSave={submit} saveDisabled={busy} />
    </div>
  );
}

/** Creates a persona (no `personaId`) or edits one read afresh from the machine. */
export function PersonaEditor({
  personaId,
  takenIds,
  machineId,
  onDone,
}: {
  personaId: string | null;
  takenIds: string[];
  machineId?: string | null;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const loaded = useLoader(async () => {
    if (!personaId) return null;
    const persona = await getPersona(personaId, machineId);
    if (!persona) throw new Error(t("personas.notFound"));
    return persona;
  }, `${machineId}:${personaId}`);
  const title = personaId ? t("personas.editTitle") : t("personas.newTitle");
  return (
    <section className="settings-group persona-editor" aria-label={title} data-testid="persona-editor">
      <h3 className="group-title">{title}</h3>
      <ErrorNote error={loaded.error} />
      {personaId && !loaded.data && !loaded.error ? (
        <p className="muted">{t("forms.loading")}</p>
      ) : (
        (!personaId || loaded.data) && (
          <>
            <DraftForm initial={loaded.data} takenIds={takenIds} machineId={machineId} onDone={onDone} />
            {loaded.data && <Connections persona={loaded.data} machineId={machineId} />}
          </>
        )
      )}
    </section>
  );
}
