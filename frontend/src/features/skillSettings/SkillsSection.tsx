import { useState } from "react";
import { useTranslation } from "react-i18next";
import { changeSkill, confirmSkillUpload, createSkill, deleteSkill, listSkills, revealSkill, uploadSkill, type Skill, type SkillScope } from "../../api/skills";
import { useLoader, useSave } from "../../lib/useLoader";
import { FileButton } from "../../ui/FileButton";
import { CancelSave, ConfirmButton, ErrorNote, Field, SelectField, TextArea } from "../../ui/Form";
import { LoadedList } from "../../ui/LoadedList";

function SkillItem({ skill, machineId, onChanged }: { skill: Skill; machineId?: string | null; onChanged: () => void }) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<string | null>(null);
  const { save, busy, error } = useSave(() => {
    setDraft(null);
    onChanged();
  });
  const reveal = useSave();
  return (
    <li className="setting-row" data-skill={skill.name}>
      <div className="setting-text">
        <h3 dir="ltr">
          {skill.name} {skill.scope && <span className="tag">{t(`skillSettings.scope.${skill.scope}`, { defaultValue: skill.scope })}</span>}
        </h3>
        {draft === null ? (
          skill.description && <p dir="auto">{skill.description}</p>
        ) : (
          <Field label={t("skillSettings.description")} value={draft} onChange={setDraft} />
        )}
        <ErrorNote error={error ?? reveal.error} />
      </div>
      {draft === null ? (
        <div className="form-actions">
          <button type="button" className="button small" onClick={() => setDraft(skill.description ?? "")} aria-label={t("skillSettings.editNamed", { name: skill.name })}>
              {t("forms.edit")}
          </button>
          <button type="button" className="button small" disabled={reveal.busy} onClick={() => void reveal.save(() => revealSkill(skill.name))}>
            {t("skillSettings.reveal")}
          </button>
          <ConfirmButton
            question={t("skillSettings.confirmDelete", { name: skill.name })}
            disabled={busy}
            onConfirm={() => void save(() => deleteSkill(skill.name, { machine: machineId }))}
          />
        </div>
      ) : (
        <CancelSave
          size="small"
          onCancel={() => setDraft(null)}
          onSave={() => void save(() => changeSkill(skill.name, { description: draft.trim() }, machineId))}
          saveDisabled={busy}
        />
      )}
    </li>
  );
}

function NewSkill({ machineId, onDone }: { machineId?: string | null; onDone: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [instructions, setInstructions] = useState("");
  const { save, busy, error, setError } = useSave(onDone);
  const submit = () => {
    if (!name.trim()) return setError(t("skillSettings.nameRequired"));
    void save(() => createSkill({ name: name.trim(), description: description.trim(), instructions: instructions.trim() }, machineId));
  };
  return (
    <section className="settings-group" aria-label={t("skillSettings.newTitle")} data-testid="skill-editor">
      <h3 className="group-title">{t("skillSettings.newTitle")}</h3>
      <div className="form-stack">
        <Field label={t("skillSettings.name")} value={name} onChange={setName} dir="ltr" />
        <Field label={t("skillSettings.description")} value={description} onChange={setDescription} />
        <TextArea label={t("skillSettings.instructions")} value={instructions} onChange={setInstructions} rows={5} />
        <ErrorNote error={error} />
        <CancelSave onCancel={onDone} onSave={submit} saveDisabled={busy} />
      </div>
    </section>
  );
}

function UploadSkill({ machineId, workspace, onDone }: { machineId?: string | null; workspace?: string | null; onDone: () => void }) {
  const { t } = useTranslation();
  const [scope, setScope] = useState<SkillScope>("global");
  const { save, busy, error } = useSave(onDone);
  const upload = async (file: File) => {
    const bytes = new Uint8Array(await file.arrayBuffer());
    await save(async () => {
      const sent = await uploadSkill({ name: file.name, bytes }, machineId);
      if (!sent.token) return { ok: false, error: typeof sent.reply.error === "string" ? sent.reply.error : t("skillSettings.uploadFailed") };
      // "This workspace" installs into the workspace the user works in.
      return confirmSkillUpload(sent.token, { scope, machine: machineId, workspace: scope === "workspace" ? workspace : null });
    });
  };
  return (
    <>
      <SelectField label={t("skillSettings.installFor")} value={scope} onChange={setScope}>
        <option value="global">{t("skillSettings.scope.global")}</option>
        <option value="workspace">{t("skillSettings.scope.workspace")}</option>
      </SelectField>
      <FileButton label={t("skillSettings.upload")} disabled={busy} testId="skill-package" onFile={upload} />
      <ErrorNote error={error} />
    </>
  );
}

/** The skills the agent can run on request: create, describe, reveal, delete and upload them. */
export function SkillsSection({ machineId, workspace }: { machineId?: string | null; workspace?: string | null }) {
  const { t } = useTranslation();
  const skills = useLoader(() => listSkills({ machine: machineId }), machineId ?? "");
  const [creating, setCreating] = useState(false);
  return (
    <>
      {creating && (
        <NewSkill
          machineId={machineId}
          onDone={() => {
            setCreating(false);
            skills.reload();
          }}
        />
      )}
      <div className="settings-group" data-testid="skills">
        <h3 className="group-title">{t("skillSettings.title")}</h3>
        <ErrorNote error={skills.error} />
        <LoadedList items={skills.data} failed={skills.error !== null} none={t("skillSettings.none")}>
          {(skill) => <SkillItem key={`${skill.name}:${skill.description}`} skill={skill} machineId={machineId} onChanged={skills.reload} />}
        </LoadedList>
        <div className="form-row">
          <button type="button" className="button primary" onClick={() => setCreating(true)}>
            {t("skillSettings.new")}
          </button>
          <UploadSkill machineId={machineId} workspace={workspace} onDone={skills.reload} />
        </div>
      </div>
    </>
  );
}
