import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { getConnectors } from "../../api/connectors";
import { addRoot, addSite, getConnections, getRoots, removeRoot, removeSite, setConnection, type SessionRoot } from "../../api/sessionAccess";
import { sendWindowEvent, useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { Switch } from "../../ui/Switch";
import { useResource } from "./useResource";

/** Folders, sites and connector switches of the session. */
export function AccessPane({ sessionId, persona }: { sessionId: string; persona?: string | null }) {
  const { t } = useTranslation();
  const roots = useResource(sessionId, () => getRoots(sessionId));
  const connections = useResource(`${sessionId}:${persona ?? ""}`, () => getConnections(sessionId, persona));
  // The connector list names each connector; a connector it does not list shows its id.
  const catalogue = useResource("connectors", () => getConnectors());
  const titleOf = (connector: string) => catalogue.data?.find((c) => c.name === connector)?.title ?? connector;
  const [path, setPath] = useState("");
  const [writable, setWritable] = useState(false);
  const [host, setHost] = useState("");
  const [error, setError] = useState<string | null>(null);
  useWindowEvent(WINDOW_EVENTS.rootsChanged, (detail) => {
    if (detail === sessionId) roots.reload();
  });

  const changeRoots = (request: Promise<SessionRoot[]>) =>
    void request.then(
      () => {
        setError(null);
        sendWindowEvent(WINDOW_EVENTS.rootsChanged, sessionId);
      },
      (reason: unknown) => setError(reason instanceof Error ? reason.message : String(reason)),
    );
  const other = (request: Promise<unknown>, after: () => void) =>
    void request.then(() => setError(null), () => setError(t("panes.failed"))).finally(after);

  const add = (event: FormEvent) => {
    event.preventDefault();
    if (!path.trim()) return;
    changeRoots(addRoot(sessionId, path.trim(), writable));
    setPath("");
  };
  const addHost = (event: FormEvent) => {
    event.preventDefault();
    if (!host.trim()) return;
    other(addSite(sessionId, host.trim()), roots.reload);
    setHost("");
  };

  return (
    <div data-testid="access">
      <section className="pane-section" aria-label={t("panes.access.folders")}>
        <h3>{t("panes.access.folders")}</h3>
        <ul className="pane-list">
          {(roots.data?.roots ?? []).map((root) => (
            <li key={root.path} className="pane-row" data-root={root.path}>
              <span dir="ltr" className="pane-path">{root.path}</span>
              <Switch
                checked={root.writable}
                label={t("panes.access.writable")}
                onChange={(on) => changeRoots(addRoot(sessionId, root.path, on))}
              />
              <button type="button" className="button small" onClick={() => changeRoots(removeRoot(sessionId, root.path))} aria-label={t("panes.access.removeFolder", { path: root.path })}>
                {t("panes.remove")}
              </button>
            </li>
          ))}
        </ul>
        <form className="pane-form" onSubmit={add}>
          <input className="request-input" dir="ltr" value={path} onChange={(e) => setPath(e.target.value)} aria-label={t("panes.access.folderPath")} placeholder={t("panes.access.folderPath")} />
          <label className="request-check">
            <input type="checkbox" checked={writable} onChange={(e) => setWritable(e.target.checked)} />
            <span>{t("panes.access.writable")}</span>
          </label>
          <button type="submit" className="button small">{t("panes.add")}</button>
        </form>
      </section>
      <section className="pane-section" aria-label={t("panes.access.sites")}>
        <h3>{t("panes.access.sites")}</h3>
        <ul className="pane-list">
          {(roots.data?.sites ?? []).map((site) => (
            <li key={site} className="pane-row">
              <span dir="ltr">{site}</span>
              <button type="button" className="button small" onClick={() => other(removeSite(sessionId, site), roots.reload)} aria-label={t("panes.access.removeSite", { host: site })}>
                {t("panes.remove")}
              </button>
            </li>
          ))}
        </ul>
        <form className="pane-form" onSubmit={addHost}>
          <input className="request-input" dir="ltr" value={host} onChange={(e) => setHost(e.target.value)} aria-label={t("panes.access.host")} placeholder={t("panes.access.host")} />
          <button type="submit" className="button small">{t("panes.add")}</button>
        </form>
      </section>
      <section className="pane-section" aria-label={t("panes.access.connections")}>
        <h3>{t("panes.access.connections")}</h3>
        {(connections.data ?? []).length === 0 && <p className="pane-muted">{t("panes.access.noConnections")}</p>}
        <ul className="pane-list">
          {(connections.data ?? []).map((c) => (
            <li key={c.connector} className="pane-row">
              <span dir="auto">{titleOf(c.connector)}</span>
              <Switch checked={c.enabled} label={titleOf(c.connector)} onChange={(on) => other(setConnection(sessionId, c.connector, on), connections.reload)} />
              <button type="button" className="button small" onClick={() => other(setConnection(sessionId, c.connector, c.enabled, true), connections.reload)}>
                {t("panes.access.reset")}
              </button>
            </li>
          ))}
        </ul>
      </section>
      {error && <p className="pane-error" role="alert">{error}</p>}
    </div>
  );
}
