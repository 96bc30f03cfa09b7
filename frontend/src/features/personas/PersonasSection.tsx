import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deletePersona, enablePersona, exportPersona, getPersonas, installPersona, type Persona } from "../../api/personas";
import { useLoader, useSave } from "../../lib/useLoader";
import { chooseFolder } from "../../shell/commands";
import { WINDOW_EVENTS } from "../../shell/events";
import { FileButton } from "../../ui/FileButton";
import { ConfirmButton, ErrorNote } from "../../ui/Form";
import { LoadedList } from "../../ui/LoadedList";
import { Switch } from "../../ui/Switch";
import { PersonaAvatar } from "./PersonaAvatar";
import { PersonaEditor } from "./PersonaEditor";
import { fileAsBase64 } from "./personaRules";
import "./personas.css";

function PersonaItem({ persona, machineId, onEdit }: { persona: Persona; machineId?: string | null; onEdit: () => void }) {
  const { t } = useTranslation();
  const { save, busy, error } = useSave();
  const [exported, setExported] = useState<string | null>(null);
  const exportTo = async () => {
    setExported(null);
    const dir = await chooseFolder();
    if (dir && (await save(() => exportPersona(persona.id, dir)))) setExported(dir);
  };
  return (
    <li className="persona-item" data-persona-id={persona.id}>
      <PersonaAvatar persona={persona} machineId={machineId} />
      <div className="setting-text">
        <h3 dir="auto">{persona.name}</h3>
        {persona.description && <p dir="auto">{persona.description}</p>}
        {persona.requires_folder && <span className="tag">{t("personas.worksInFolder")}</span>}
        {exported && (
          <p className="saved-note">
            {t("personas.exported")} <span className="path-value" dir="ltr">{exported}</span>
          </p>
        )}
        <ErrorNote error={error} />
      </div>
      <div className="form-actions">
        <Switch
          checked={persona.enabled}
          disabled={busy}
          label={t("personas.enable", { name: persona.name })}
          onChange={(enabled) => void save(() => enablePersona(persona.id, enabled, machineId))}
        />
        <button type="button" className="button small" onClick={onEdit} aria-label={t("personas.editNamed", { name: persona.name })}>
          {t("forms.edit")}
        </button>
        <button type="button" className="button small" disabled={busy} onClick={() => void exportTo()} aria-label={t("personas.exportNamed", { name: persona.name })}>
          {t("personas.export")}
        </button>
        <ConfirmButton
          question={t("personas.confirmDelete", { name: persona.name })}
          disabled={busy}
          onConfirm={() => void save(() => deletePersona(persona.id, machineId))}
        />
      </div>
    </li>
  );
}

function InstallButton({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const { save, busy, error } = useSave();
  const install = async (file: File) => {
    const data_b64 = await fileAsBase64(file);
    await save(() => installPersona({ filename: file.name, data_b64 }, machineId));
  };
  return (
    <>
      <FileButton label={t("personas.install")} accept=".zip,.json,.helpmate" disabled={busy} testId="persona-package" onFile={install} />
      <ErrorNote error={error} />
    </>
  );
}

/** The helpmates: personas with their own instructions, connections and picture. */
export function PersonasSection({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const list = useLoader(() => getPersonas(machineId), machineId ?? "", WINDOW_EVENTS.personasChanged);
  const [editing, setEditing] = useState<{ id: string | null } | null>(null);
  const personas = list.data?.personas ?? [];
  return (
    <>
      {editing && (
        <PersonaEditor
          key={editing.id ?? "new"}
          personaId={editing.id}
          takenIds={personas.map((p) => p.id)}
          machineId={machineId}
          onDone={() => setEditing(null)}
        />
      )}
      <div className="settings-group" data-testid="personas">
        <div className="group-header">
          <h3 className="group-title">{t("personas.title")}</h3>
          {list.data?.internal && <span className="tag">{t("personas.internal")}</span>}
        </div>
        <ErrorNote error={list.error} />
        <LoadedList items={list.data && personas} failed={list.error !== null} none={t("personas.none")}>
          {(persona) => <PersonaItem key={persona.id} persona={persona} machineId={machineId} onEdit={() => setEditing({ id: persona.id })} />}
        </LoadedList>
        <div className="form-row">
          <button type="button" className="button primary" onClick={() => setEditing({ id: null })}>
            {t("personas.new")}
          </button>
          <InstallButton machineId={machineId} />
        </div>
      </div>
    </>
  );
}
