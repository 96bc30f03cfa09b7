// The composer's unsent text per session. Each document keeps its own copy (kept across a
// reload of that tab) and reads it first; the shared copy in local storage is what a new
// window starts from. So one tab's keystrokes never replace the draft another tab shows.
import { isObject } from "../../api/json";
import { composerDraftKey, readStorage, removeStorage, writeStorage } from "../../shell/storage";
import type { OutgoingAttachment } from "../../ws/clientMessages";

export interface ComposerDraft {
  text: string;
  attachments: OutgoingAttachment[];
  /** The skill the message will run, kept with the draft like its text. */
  skill?: string;
}

export const emptyDraft = (): ComposerDraft => ({ text: "", attachments: [] });

export function isEmptyDraft(draft: ComposerDraft): boolean {
  return !draft.text && draft.attachments.length === 0 && !draft.skill;
}

function parseDraft(raw: string): ComposerDraft {
  try {
    const value: unknown = JSON.parse(raw);
    if (!isObject(value)) return emptyDraft();
    const draft: ComposerDraft = {
      text: typeof value.text === "string" ? value.text : "",
      attachments: Array.isArray(value.attachments) ? (value.attachments.filter(isObject) as unknown as OutgoingAttachment[]) : [],
    };
    if (typeof value.skill === "string" && value.skill) draft.skill = value.skill;
    return draft;
  } catch {
    return emptyDraft();
  }
}

export function loadDraft(sessionId: string | undefined): ComposerDraft {
  if (!sessionId) return emptyDraft();
  const key = composerDraftKey(sessionId);
  const raw = readStorage(key, "tab") ?? readStorage(key);
  return raw ? parseDraft(raw) : emptyDraft();
}

export function saveDraft(sessionId: string | undefined, draft: ComposerDraft): void {
  if (!sessionId) return;
  const key = composerDraftKey(sessionId);
  const text = JSON.stringify({ text: draft.text, attachments: draft.attachments, skill: draft.skill ?? null });
  // This tab's copy stays even when empty: an emptied draft must not fall back to another tab's.
  writeStorage(key, text, "tab");
  if (isEmptyDraft(draft)) removeStorage(key);
  else writeStorage(key, text);
}

type RestoredListener = (sessionId: string, draft: ComposerDraft) => void;
const restoredListeners = new Set<RestoredListener>();

/** Puts a message that could not be sent back into its session's composer. */
export function restoreDraft(sessionId: string, draft: ComposerDraft): void {
  const current = loadDraft(sessionId);
  const merged: ComposerDraft = isEmptyDraft(current)
    ? draft
    : {
        text: [draft.text, current.text].filter(Boolean).join("\n"),
        attachments: [...draft.attachments, ...current.attachments],
        skill: current.skill ?? draft.skill,
      };
  saveDraft(sessionId, merged);
  for (const listener of restoredListeners) listener(sessionId, merged);
}

export function onDraftRestored(listener: RestoredListener): () => void {
  restoredListeners.add(listener);
  return () => void restoredListeners.delete(listener);
}
