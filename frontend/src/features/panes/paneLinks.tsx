import { useTranslation } from "react-i18next";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";

// Links that open one of the session rail's panes from elsewhere in the page. A task is named
// by its board item `id`, its `sessionId` and its `space`, the pane it lives in: "board" (the
// only one today; the rail opens board items only for it).

export const TASK_SPACE = "board";

export function openTask(id: string, sessionId: string): void {
  sendWindowEvent(WINDOW_EVENTS.openTask, { id, sessionId, space: TASK_SPACE });
}

/** A file the agent wrote, opened in the artifact pane. */
export function ArtifactLink({ path }: { path: string }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="link-button" onClick={() => sendWindowEvent(WINDOW_EVENTS.openArtifact, { path })} data-testid="artifact-link">
      {t("panes.links.openFile")} <span dir="ltr">{path}</span>
    </button>
  );
}

/** The agent team's board, opened in the rail. */
export function BoardLink() {
  const { t } = useTranslation();
  return (
    <button type="button" className="link-button" onClick={() => sendWindowEvent(WINDOW_EVENTS.openBoard)} data-testid="board-link">
      {t("panes.links.openBoard")}
    </button>
  );
}
