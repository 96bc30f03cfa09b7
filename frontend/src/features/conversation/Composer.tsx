import { useEffect, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { OutgoingAttachment } from "../../ws/clientMessages";
import { Icon } from "../../ui/Icon";
import { DictationControl } from "../dictation/DictationControl";
import { appendTranscript } from "../dictation/dictationRules";
import { useDictation } from "../dictation/useDictation";
import type { Skill } from "../../api/skills";
import { canAdd } from "./attachments";
import { emptyDraft, loadDraft, onDraftRestored, saveDraft, type ComposerDraft } from "./drafts";
import { SkillPicker } from "./SkillPicker";
import { readAttachment, type PdfLimits } from "./readAttachment";
import { recordUsage } from "../usage/usageReports";

export interface ComposerProps {
  sessionId?: string;
  running: boolean;
  limits: PdfLimits;
  placeholder?: string;
  /** Answers whether the text was taken (false keeps it, e.g. while a workspace is missing). */
  onSend: (text: string, attachments: OutgoingAttachment[], skill?: string) => boolean;
  /** The skills this session can run; the picker shows when there are any. */
  skills?: readonly Skill[];
  onStop: () => void;
  /** A note about the connection, shown above the text while there is text it concerns. */
  notice?: string;
  children?: ReactNode;
}

export function Composer({ sessionId, running, limits, placeholder, onSend, onStop, notice, skills = [], children }: ComposerProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<ComposerDraft>(() => loadDraft(sessionId));
  const [skipped, setSkipped] = useState<string[]>([]);
  const [dragging, setDragging] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const shownFor = useRef(sessionId);

  useEffect(() => {
    if (shownFor.current === sessionId) return;
    shownFor.current = sessionId;
    setDraft(loadDraft(sessionId));
    setSkipped([]);
  }, [sessionId]);

  // A message that could not go out comes back here.
  useEffect(
    () =>
      onDraftRestored((restoredFor, restored) => {
        if (restoredFor === shownFor.current) setDraft(restored);
      }),
    [],
  );

  // Every change starts from the draft as it is, not as it was when this render ran.
  const change = (edit: (current: ComposerDraft) => ComposerDraft) =>
    setDraft((current) => {
      const next = edit(current);
      saveDraft(sessionId, next);
      return next;
    });

  // Files are read first and then added to the draft as it is by then: another paste or a
  // removal may have changed it while they were being read.
  const addFiles = async (files: readonly File[]) => {
    const forSession = sessionId;
    const notes: string[] = [];
    const read: OutgoingAttachment[] = [];
    for (const file of files) {
      const result = await readAttachment(file, limits).catch(() => null);
      if (!result) continue;
      if ("skipped" in result) notes.push(t(result.skipped.key, result.skipped.values));
      else read.push(result.attachment);
    }
    if (shownFor.current !== forSession) return;
    if (read.length > 0) recordUsage("file_import");
    setSkipped(notes);
    change((current) => ({
      ...current,
      attachments: read.reduce((list, next) => (canAdd(list, next) ? [...list, next] : list), current.attachments),
    }));
  };

  const dictation = useDictation({
    onTranscript: (transcript) => change((current) => ({ ...current, text: appendTranscript(current.text, transcript) })),
    focus: () => input.current?.focus(),
  });

  const send = () => {
    if (dictation.recording) return;
    const text = draft.text.trim();
    if (!text && draft.attachments.length === 0) return;
    if (!onSend(text, draft.attachments, draft.skill)) return;
    change(emptyDraft);
    setSkipped([]);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const images = [...event.clipboardData.files].filter((file) => file.type.startsWith("image/"));
    if (images.length === 0) return;
    event.preventDefault();
    void addFiles(images);
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDragging(false);
    void addFiles([...event.dataTransfer.files]);
  };

  const hasContent = draft.text.trim() !== "" || draft.attachments.length > 0;
  const canSend = hasContent && !dictation.recording;

  return (
    <div
      className={dragging ? "composer dragging" : "composer"}
      data-testid="composer"
      onDragOver={(event) => {
        event.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
    >
      {draft.attachments.length > 0 && (
        <ul className="attachment-list" aria-label={t("composer.attachments")}>
          {draft.attachments.map((attachment, index) => (
            <li key={`${attachment.name}-${index}`} className="attachment">
              {attachment.kind === "image" && attachment.data_url ? (
                <img src={attachment.data_url} alt="" />
              ) : (
                <span className="attachment-kind">{attachment.kind === "pdf" ? "PDF" : "TXT"}</span>
              )}
              <span className="attachment-name" dir="auto">
                {attachment.name}
              </span>
              <button
                type="button"
                className="attachment-remove"
                aria-label={t("composer.remove", { name: attachment.name })}
                onClick={() => change((current) => ({ ...current, attachments: current.attachments.filter((_, i) => i !== index) }))}
              >
                <Icon name="close" size={12} />
              </button>
            </li>
          ))}
        </ul>
      )}
      {notice && hasContent && (
        <p className="composer-notice" role="status" data-testid="composer-notice">
          {notice}
        </p>
      )}
      {skipped.length > 0 && (
        <ul className="composer-notes" data-testid="composer-notes">
          {skipped.map((note, index) => (
            <li key={index}>{note}</li>
          ))}
        </ul>
      )}
      <textarea
        ref={input}
        className="composer-input"
        rows={3}
        value={draft.text}
        placeholder={placeholder ?? t("conversation.placeholder")}
        aria-label={t("conversation.placeholder")}
        onChange={(event) => {
          const value = event.target.value;
          change((current) => ({ ...current, text: value }));
        }}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
        data-testid="composer-input"
      />
      <div className="composer-bar">
        <button
          type="button"
          className="icon-button attach-button"
          aria-label={t("composer.attach")}
          title={t("composer.attach")}
          onClick={() => fileInput.current?.click()}
        >
          <Icon name="plus" size={16} />
        </button>
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = "";
            void addFiles(files);
          }}
        />
        <DictationControl dictation={dictation} />
        {(skills.length > 0 || draft.skill) && (
          <SkillPicker skills={skills} value={draft.skill} onChange={(skill) => change((current) => ({ ...current, skill }))} />
        )}
        {children}
        <span className="spacer" />
        {running ? (
          <button type="button" className="send-button stop" onClick={onStop} aria-label={t("composer.stop")} data-testid="stop-button">
            <span className="stop-square" aria-hidden="true" />
          </button>
        ) : (
          <button type="button" className="send-button" disabled={!canSend} onClick={send} aria-label={t("conversation.send")} data-testid="send-button">
            <Icon name="send" size={16} />
          </button>
        )}
      </div>
    </div>
  );
}
