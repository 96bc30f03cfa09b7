import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deleteSession, renameSession } from "../../api/conversation";
import type { SessionSummary } from "../../api/sessions";
import { useQuestionFocus } from "../../ui/useQuestionFocus";

export interface SessionActionsProps {
  session: SessionSummary;
  onRenamed: (title: string) => void;
  onDeleted: () => void;
}

type Mode = "idle" | "rename" | "delete";

/** Rename and delete for the open session. */
export function SessionActions({ session, onRenamed, onDeleted }: SessionActionsProps) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<Mode>("idle");
  const [title, setTitle] = useState(session.title);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // The title field takes the focus itself; the delete question starts on "Cancel".
  const { opener: renameButton } = useQuestionFocus(mode === "rename");
  const { opener: deleteButton, safeChoice: keepButton } = useQuestionFocus(mode === "delete");
  const close = () => setMode("idle");

  const fail = (reason: unknown) => setError(reason instanceof Error && reason.message ? reason.message : t("sessionActions.failed"));

  const rename = async () => {
    const next = title.trim();
    if (!next) return;
    setBusy(true);
    try {
      const reply = await renameSession(session.session_id, next);
      if (reply.ok === false) throw new Error(typeof reply.error === "string" ? reply.error : "");
      onRenamed(next);
      close();
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    setBusy(true);
    try {
      const reply = await deleteSession(session.session_id);
      if (reply.ok === false) throw new Error(typeof reply.error === "string" ? reply.error : "");
      setMode("idle");
      onDeleted();
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  if (mode === "rename") {
    return (
      <form
        className="session-actions editing"
        onSubmit={(event) => {
          event.preventDefault();
          void rename();
        }}
      >
        <input
          className="session-title-input"
          value={title}
          autoFocus
          aria-label={t("sessionActions.title")}
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => event.key === "Escape" && close()}
          data-testid="rename-input"
        />
        <button type="submit" className="button primary small" disabled={busy || !title.trim()}>
          {t("sessionActions.save")}
        </button>
        <button type="button" className="button small" onClick={close}>
          {t("sessionActions.cancel")}
        </button>
        {error && <span className="session-actions-error">{error}</span>}
      </form>
    );
  }

  if (mode === "delete") {
    return (
      <div
        className="session-actions confirming"
        role="group"
        aria-label={t("sessionActions.confirmDelete")}
        onKeyDown={(event) => event.key === "Escape" && close()}
      >
        <span className="session-actions-question">{t("sessionActions.confirmDelete")}</span>
        <button ref={keepButton} type="button" className="button small" onClick={close} data-testid="keep-session">
          {t("sessionActions.cancel")}
        </button>
        <button type="button" className="button danger small" disabled={busy} onClick={() => void remove()} data-testid="confirm-delete">
          {t("sessionActions.delete")}
        </button>
        {error && <span className="session-actions-error">{error}</span>}
      </div>
    );
  }

  return (
    <div className="session-actions">
      <button
        ref={renameButton}
        type="button"
        className="link-button"
        onClick={() => {
          setTitle(session.title);
          setError(null);
          setMode("rename");
        }}
        data-testid="rename-session"
      >
        {t("sessionActions.rename")}
      </button>
      <button
        ref={deleteButton}
        type="button"
        className="link-button danger"
        onClick={() => {
          setError(null);
          setMode("delete");
        }}
        data-testid="delete-session"
      >
        {t("sessionActions.delete")}
      </button>
    </div>
  );
}
