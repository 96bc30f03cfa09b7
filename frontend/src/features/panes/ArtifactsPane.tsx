import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { listArtifacts, readArtifact, revealArtifact } from "../../api/artifacts";
import { HtmlPreview, isHtmlPath } from "../previews/HtmlPreview";
import { useFailedFlag } from "../../lib/useFailedFlag";
import { useResource } from "./useResource";

// The last part of a file's path, as the pane names the file.
const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

export function ArtifactsPane({ sessionId, stale, onReloaded, openPath, onOpen }: {
  sessionId: string;
  /** Set when a finished turn or a file-writing tool may have changed the list. */
  stale: boolean;
  onReloaded: () => void;
  openPath: string | null;
  onOpen: (path: string | null) => void;
}) {
  const { t } = useTranslation();
  const list = useResource(sessionId, () => listArtifacts(sessionId));
  const content = useResource(openPath ? `${sessionId}:${openPath}` : null, () => readArtifact(sessionId, openPath ?? ""));
  const { failed, track } = useFailedFlag();
  const [revealed, setRevealed] = useState<string | null>(null);
  const { reload } = list;
  useEffect(() => {
    if (!stale) return;
    reload();
    onReloaded();
  }, [stale, reload, onReloaded]);

  const reveal = (path: string, mode: "reveal" | "open") => {
    setRevealed(fileName(path));
    track(revealArtifact(sessionId, path, mode));
  };
  const revealFailure = failed && (
    <p className="pane-error" role="alert" data-testid="reveal-failed">
      {t("panes.artifacts.revealFailed", { name: revealed ?? "" })}
    </p>
  );

  if (openPath) {
    return (
      <div className="artifact-view" data-testid="artifact-view">
        <div className="pane-row">
          <h3 dir="ltr">{fileName(openPath)}</h3>
          <button type="button" className="button small" onClick={() => reveal(openPath, "reveal")}>
            {t("panes.artifacts.reveal")}
          </button>
          <button type="button" className="button small" onClick={() => onOpen(null)}>
            {t("panes.back")}
          </button>
        </div>
        {isHtmlPath(openPath) && content.data !== undefined && <HtmlPreview html={content.data} name={fileName(openPath)} />}
        {content.error ? (
          <p className="pane-error">{t("panes.failed")}</p>
        ) : (
          <pre className="tool-block artifact-content" dir="auto" tabIndex={0}>
            {content.data ?? t("panes.loading")}
          </pre>
        )}
        {revealFailure}
      </div>
    );
  }
  const artifacts = list.data ?? [];
  return (
    <div data-testid="artifacts">
      {artifacts.length === 0 && <p className="pane-muted">{list.error ? t("panes.failed") : t("panes.artifacts.empty")}</p>}
      <ul className="pane-list">
        {artifacts.map((artifact) => (
          <li key={artifact.path} className="pane-row">
            <button type="button" className="link-button" onClick={() => onOpen(artifact.path)} data-path={artifact.path}>
              {artifact.name}
            </button>
            <button type="button" className="button small" onClick={() => reveal(artifact.path, "reveal")} aria-label={t("panes.artifacts.revealName", { name: artifact.name })}>
              {t("panes.artifacts.reveal")}
            </button>
          </li>
        ))}
      </ul>
      {revealFailure}
    </div>
  );
}
