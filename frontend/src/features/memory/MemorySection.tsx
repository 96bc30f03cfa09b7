import { useState } from "react";
import { useTranslation } from "react-i18next";
import {
  deleteAllMemory,
  deleteMemory,
  getMemory,
  getMemorySettings,
  putMemorySettings,
  updateMemory,
  type MemoryEntry,
  type MemorySettings,
} from "../../api/memory";
import { useLoader, useSave } from "../../lib/useLoader";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { CancelSave, ConfirmButton, ErrorNote, TextArea } from "../../ui/Form";
import { LoadedList } from "../../ui/LoadedList";
import { SwitchRow } from "../../ui/SettingRow";
import "./memory.css";

const announce = () => sendWindowEvent(WINDOW_EVENTS.memoryChanged);

function MemorySettingsGroup({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const loaded = useLoader(() => getMemorySettings(machineId), machineId ?? "", WINDOW_EVENTS.memoryChanged);
  const { save, busy, error } = useSave(announce);
  const change = (next: MemorySettings) => void save(() => putMemorySettings(next));
  const settings = loaded.data;
  return (
    <div className="settings-group" data-testid="memory-settings">
      <h3 className="group-title">{t("memory.settingsTitle")}</h3>
      <ErrorNote error={loaded.error ?? error} />
      {settings && (
        <>
          <SwitchRow
            title={t("memory.enabled")}
            hint={t("memory.enabledHint")}
            checked={settings.enabled}
            disabled={busy}
            onChange={(enabled) => change({ ...settings, enabled })}
          />
          <SwitchRow
            title={t("memory.autoSave")}
            hint={t("memory.autoSaveHint")}
            checked={settings.auto_save}
            disabled={busy || !settings.enabled}
            onChange={(auto_save) => change({ ...settings, auto_save })}
          />
        </>
      )}
    </div>
  );
}

function MemoryItem({ entry }: { entry: MemoryEntry }) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<string | null>(null);
  const { save, busy, error } = useSave(() => {
    setDraft(null);
    announce();
  });
  const trimmed = draft?.trim() ?? "";
  return (
    <li className="memory-item" data-memory-id={entry.id}>
      {draft === null ? (
        <p className="memory-content" dir="auto">
          {entry.content}
        </p>
      ) : (
        <TextArea label={t("memory.editLabel")} value={draft} onChange={setDraft} rows={3} />
      )}
      <ErrorNote error={error} />
      {draft === null ? (
        <div className="form-actions">
          <button type="button" className="button small" onClick={() => setDraft(entry.content)}>
            {t("forms.edit")}
          </button>
          <button type="button" className="button small" disabled={busy} onClick={() => void save(() => deleteMemory(entry.id))}>
            {t("forms.delete")}
          </button>
        </div>
      ) : (
        <CancelSave
          size="small"
          onCancel={() => setDraft(null)}
          onSave={() => void save(() => updateMemory(entry.id, trimmed))}
          saveDisabled={busy || trimmed === "" || trimmed === entry.content}
        />
      )}
    </li>
  );
}

/** What the agent remembers across sessions, and whether it remembers at all. */
export function MemorySection({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const memory = useLoader(() => getMemory(machineId), machineId ?? "", WINDOW_EVENTS.memoryChanged);
  const { save, busy, error } = useSave(announce);
  const entries = memory.data;
  return (
    <>
      <MemorySettingsGroup machineId={machineId} />
      <div className="settings-group" data-testid="memory-list">
        <h3 className="group-title">{t("memory.listTitle")}</h3>
        <ErrorNote error={memory.error ?? error} />
        <LoadedList items={entries} failed={memory.error !== null} none={t("memory.none")}>
          {(entry) => <MemoryItem key={`${entry.id}:${entry.content}`} entry={entry} />}
        </LoadedList>
        {entries && entries.length > 0 && (
          <div className="form-row">
            <ConfirmButton
              label={t("memory.deleteAll")}
              question={t("memory.confirmDeleteAll", { count: entries.length })}
              disabled={busy}
              onConfirm={() => void save(deleteAllMemory)}
            />
          </div>
        )}
      </div>
    </>
  );
}
