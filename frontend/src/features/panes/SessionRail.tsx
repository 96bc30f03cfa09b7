import { memo, useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { isObject, text } from "../../api/json";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { lazyView } from "../../ui/lazyView";
import { BoardPane } from "./BoardPane";

import "./panes.css";
import { recordUsage } from "../usage/usageReports";

// The board is the pane that opens first; the others load when first chosen.
const TeamPane = lazyView(() => import("./TeamPane").then((module) => module.TeamPane));
const ArtifactsPane = lazyView(() => import("./ArtifactsPane").then((module) => module.ArtifactsPane));
const AccessPane = lazyView(() => import("./AccessPane").then((module) => module.AccessPane));
const SessionSettingsPane = lazyView(() => import("./SessionSettingsPane").then((module) => module.SessionSettingsPane));

export const RAIL_PANES = ["board", "team", "artifacts", "access", "settings"] as const;
export type RailPane = (typeof RAIL_PANES)[number];

export interface SessionRailProps {
  sessionId: string;
  model?: string;
  persona?: string | null;
  teamIds: string[];
  boardVersion: number;
  artifactsStale: boolean;
  onArtifactsReloaded: () => void;
  /** Asks the view to show the rail, e.g. when a link opens one of its panes. */
  onShow: () => void;
  /** Lies over the conversation, which is too narrow to have it beside. */
  overlay?: boolean;
}

/** The panes beside a session's conversation. */
// The rail draws again only when its own inputs change, not with every streamed piece of a reply.
export const SessionRail = memo(function SessionRail(props: SessionRailProps) {
  const { t } = useTranslation();
  const { sessionId, onShow } = props;
  const [pane, setPane] = useState<RailPane>("board");
  // An open board item or artifact belongs to the session it was opened in: another session closes it.
  const [openItem, setOpenItem] = useState<string | null>(null);
  const [openArtifact, setOpenArtifact] = useState<string | null>(null);
  const [openedIn, setOpenedIn] = useState(sessionId);
  if (openedIn !== sessionId) {
    setOpenedIn(sessionId);
    setOpenItem(null);
    setOpenArtifact(null);
  }
  const openFile = (path: string | null) => {
    if (path) recordUsage("file_open");
    setOpenArtifact(path);
  };

  const show = useCallback(
    (next: RailPane) => {
      setPane(next);
      onShow();
    },
    [onShow],
  );
  useWindowEvent(WINDOW_EVENTS.openBoard, () => show("board"));
  useWindowEvent(WINDOW_EVENTS.openTask, (detail) => {
    if (!isObject(detail) || (detail.sessionId !== undefined && detail.sessionId !== sessionId)) return;
    const id = text(detail.id) ?? (typeof detail.id === "number" ? String(detail.id) : undefined);
    if (id) setOpenItem(id);
    show("board");
  });
  useWindowEvent(WINDOW_EVENTS.openArtifact, (detail) => {
    const path = isObject(detail) ? text(detail.path) : undefined;
    if (path) openFile(path);
    show("artifacts");
  });

  return (
    <aside className={props.overlay ? "session-rail floating" : "session-rail"} aria-label={t("panes.label")} data-testid="session-rail">
      <div className="rail-tabs" role="tablist" aria-label={t("panes.label")}>
        {RAIL_PANES.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            id={`rail-tab-${name}`}
            aria-selected={pane === name}
            aria-controls="rail-panel"
            className={pane === name ? "rail-tab active" : "rail-tab"}
            onClick={() => setPane(name)}
            data-pane={name}
          >
            {t(`panes.tabs.${name}`)}
          </button>
        ))}
      </div>
      <div className="rail-panel" role="tabpanel" id="rail-panel" aria-labelledby={`rail-tab-${pane}`}>
        {pane === "board" && <BoardPane sessionId={sessionId} version={props.boardVersion} openItem={openItem} onItem={setOpenItem} />}
        {pane === "team" && <TeamPane sessionId={sessionId} teamIds={props.teamIds} />}
        {pane === "artifacts" && (
          <ArtifactsPane
            sessionId={sessionId}
            stale={props.artifactsStale}
            onReloaded={props.onArtifactsReloaded}
            openPath={openArtifact}
            onOpen={openFile}
          />
        )}
        {pane === "access" && <AccessPane sessionId={sessionId} persona={props.persona} />}
        {pane === "settings" && <SessionSettingsPane sessionId={sessionId} model={props.model} />}
      </div>
    </aside>
  );
});
