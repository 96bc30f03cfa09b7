import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { JsonObject } from "../../api/json";
import {
  getSettings,
  setCompaction,
  setContextBar,
  setHideReasoning,
  setPdfLimits,
  setScratchBase,
  type AgentSettings,
} from "../../api/settings";
import { useLoader, useSave } from "../../lib/useLoader";
import { chooseFolder } from "../../shell/commands";
import { ErrorNote, Field } from "../../ui/Form";
import { SettingRow, SwitchRow } from "../../ui/SettingRow";
import { COMPACTION_RANGE, PDF_MB_RANGE, PDF_PAGES_RANGE, wholeNumber } from "./contextRules";

function PdfLimitsGroup({ settings, machineId, onSaved }: { settings: AgentSettings; machineId?: string | null; onSaved: () => void }) {
  const { t } = useTranslation();
  const [pages, setPages] = useState(String(settings.pdf_max_pages ?? ""));
  const [mb, setMb] = useState(String(settings.pdf_max_mb ?? ""));
  const { save, busy, error, setError } = useSave(onSaved);
  const submit = () => {
    const pdf_max_pages = wholeNumber(pages, PDF_PAGES_RANGE.min, PDF_PAGES_RANGE.max);
    const pdf_max_mb = wholeNumber(mb, PDF_MB_RANGE.min, PDF_MB_RANGE.max);
    if (pdf_max_pages === null) return setError(t("forms.wholeNumber", PDF_PAGES_RANGE));
    if (pdf_max_mb === null) return setError(t("forms.wholeNumber", PDF_MB_RANGE));
    void save(() => setPdfLimits({ pdf_max_pages, pdf_max_mb }, machineId));
  };
  return (
    <div className="settings-group" data-testid="pdf-limits">
      <h3 className="group-title">{t("contextSettings.pdfTitle")}</h3>
      <p className="muted">{t("contextSettings.pdfHint")}</p>
      <div className="form-row">
        <Field label={t("contextSettings.pdfPages")} type="number" value={pages} onChange={setPages} min={PDF_PAGES_RANGE.min} max={PDF_PAGES_RANGE.max} />
        <Field label={t("contextSettings.pdfMb")} type="number" value={mb} onChange={setMb} min={PDF_MB_RANGE.min} max={PDF_MB_RANGE.max} />
        <button type="button" className="button" disabled={busy} onClick={submit}>
          {t("forms.save")}
        </button>
      </div>
      <ErrorNote error={error} />
    </div>
  );
}

function CompactionGroup({ settings, machineId, onSaved }: { settings: AgentSettings; machineId?: string | null; onSaved: () => void }) {
  const { t } = useTranslation();
  const [enabled, setEnabled] = useState(settings.compaction.enabled);
  const [threshold, setThreshold] = useState(String(settings.compaction.threshold));
  const { save, busy, error, setError } = useSave(onSaved);
  const submit = () => {
    const value = wholeNumber(threshold, COMPACTION_RANGE.min, COMPACTION_RANGE.max);
    if (value === null) return setError(t("forms.wholeNumber", COMPACTION_RANGE));
    void save(() => setCompaction({ enabled, threshold: value }, machineId));
  };
  return (
    <div className="settings-group" data-testid="compaction">
      <h3 className="group-title">{t("contextSettings.compactionTitle")}</h3>
      <SwitchRow title={t("contextSettings.compactionAuto")} hint={t("contextSettings.compactionHint")} checked={enabled} onChange={setEnabled} />
      <div className="form-row">
        <Field
          label={t("contextSettings.compactionThreshold")}
          type="number"
          value={threshold}
          onChange={setThreshold}
          min={COMPACTION_RANGE.min}
          max={COMPACTION_RANGE.max}
        />
        <button type="button" className="button" disabled={busy} onClick={submit}>
          {t("forms.save")}
        </button>
      </div>
      <ErrorNote error={error} />
    </div>
  );
}

/** Flips at once and flips back when the machine refuses the change. */
function SavedSwitchRow({
  title,
  hint,
  checked,
  testId,
  send,
  onSaved,
}: {
  title: string;
  hint: string;
  checked: boolean;
  testId: string;
  send: (next: boolean) => Promise<JsonObject>;
  onSaved: () => void;
}) {
  const [on, setOn] = useState(checked);
  const { save, busy, error } = useSave(onSaved);
  const toggle = (next: boolean) => {
    setOn(next);
    void save(() => send(next)).then((done) => done || setOn(!next));
  };
  return <SwitchRow title={title} hint={hint} checked={on} disabled={busy} onChange={toggle} testId={testId} note={<ErrorNote error={error} />} />;
}

function ScratchGroup({ settings, onSaved }: { settings: AgentSettings; onSaved: () => void }) {
  const { t } = useTranslation();
  const { save, busy, error } = useSave(onSaved);
  const choose = async () => {
    const folder = await chooseFolder();
    if (folder) void save(() => setScratchBase(folder));
  };
  return (
    <div className="settings-group" data-testid="scratch-base">
      <h3 className="group-title">{t("contextSettings.scratchTitle")}</h3>
      <SettingRow
        title={t("contextSettings.scratchFolder")}
        note={
          <>
            <p className="path-value" dir="ltr">
              {settings.scratch_base || t("contextSettings.scratchDefault")}
            </p>
            <ErrorNote error={error} />
          </>
        }
      >
        <button type="button" className="button" disabled={busy} onClick={() => void choose()}>
          {t("contextSettings.chooseFolder")}
        </button>
      </SettingRow>
    </div>
  );
}

/** How much the agent reads and keeps in its context, and how the conversation shows it. */
export function ContextSection({ machineId }: { machineId?: string | null }) {
  const { t } = useTranslation();
  const settings = useLoader(() => getSettings(machineId), machineId ?? "");
  if (settings.error) return <ErrorNote error={settings.error} />;
  const data = settings.data;
  if (!data) return <p className="muted">{t("forms.loading")}</p>;
  return (
    <>
      <PdfLimitsGroup settings={data} machineId={machineId} onSaved={settings.reload} />
      <CompactionGroup settings={data} machineId={machineId} onSaved={settings.reload} />
      <div className="settings-group" data-testid="context-display">
        <h3 className="group-title">{t("contextSettings.displayTitle")}</h3>
        <SavedSwitchRow
          title={t("contextSettings.contextBar")}
          hint={t("contextSettings.contextBarHint")}
          checked={data.context_bar === true}
          testId="context-bar-switch"
          send={setContextBar}
          onSaved={settings.reload}
        />
        <SavedSwitchRow
          title={t("contextSettings.hideReasoning")}
          hint={t("contextSettings.hideReasoningHint")}
          checked={data.hide_reasoning_running === true}
          testId="hide-reasoning-switch"
          send={setHideReasoning}
          onSaved={settings.reload}
        />
      </div>
      <ScratchGroup settings={data} onSaved={settings.reload} />
    </>
  );
}
