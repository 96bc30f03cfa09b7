import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { FormattedText } from "../../ui/FormattedText";
import { commentOnItem, getBoard, getBoardAttachment, getBoardItem, transitionItem, type Board } from "../../api/board";
import { isObject, text, type JsonObject } from "../../api/json";
import { labelFor } from "../../i18n/labels";
import { useFailedFlag } from "../../lib/useFailedFlag";
import { PaneSelect, PaneTextForm } from "./paneForms";
import { useResource } from "./useResource";

function attachmentNames(item: JsonObject): string[] {
  const list = Array.isArray(item.attachments) ? item.attachments : [];
  return list.flatMap((a) => (typeof a === "string" ? [a] : isObject(a) && typeof a.name === "string" ? [a.name] : []));
}

function Attachment({ sessionId, name }: { sessionId: string; name: string }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let address: string | null = null;
    let live = true;
    void getBoardAttachment(sessionId, name)
      .catch(() => null)
      .then((made) => {
        address = made;
        if (live) setUrl(made);
        else if (made) URL.revokeObjectURL(made);
      });
    return () => {
      live = false;
      if (address) URL.revokeObjectURL(address);
    };
  }, [sessionId, name]);
  if (!url) return <li className="pane-muted">{name}</li>;
  return (
    <li>
      <a href={url} download={name} target="_blank" rel="noreferrer">
        {name}
      </a>
    </li>
  );
}

function ItemDetail({ sessionId, itemId, states, onChanged, onClose }: {
  sessionId: string;
  itemId: string;
  states: string[];
  onChanged: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const item = useResource(`${sessionId}/${itemId}`, () => getBoardItem(sessionId, itemId));
  const { failed, track } = useFailedFlag();
  const record = item.data;
  const inner = record && isObject(record.item) ? record.item : record;
  const comments = inner && Array.isArray(inner.comments) ? inner.comments.filter(isObject) : [];
  const state = inner ? (text(inner.state) ?? text(inner.status) ?? "") : "";

  const act = (request: Promise<JsonObject>) =>
    track(request, () => {
      item.reload();
      onChanged();
    });

  return (
    <div className="board-item-detail" data-testid="board-item-detail">
      <div className="pane-row">
        <h3 dir="auto">{(inner && text(inner.title)) ?? itemId}</h3>
        <button type="button" className="button small" onClick={onClose}>
          {t("panes.back")}
        </button>
      </div>
      {inner && text(inner.body ?? inner.description) && <FormattedText text={text(inner.body ?? inner.description) ?? ""} className="pane-text" />}
      <PaneSelect
        label={t("panes.board.state")}
        value={state}
        choices={states}
        labelOf={(choice) => labelFor(t, "boardState", choice)}
        onChange={(next) => act(transitionItem(sessionId, itemId, next))}
        testId="board-transition"
      />
      {inner && attachmentNames(inner).length > 0 && (
        <ul className="pane-list">
          {attachmentNames(inner).map((name) => (
            <Attachment key={name} sessionId={sessionId} name={name} />
          ))}
        </ul>
      )}
      <ul className="pane-list comments">
        {comments.map((c, i) => (
          <li key={i} dir="auto">
            <strong>{text(c.author) ?? ""}</strong> {text(c.body) ?? text(c.text) ?? ""}
          </li>
        ))}
      </ul>
      <PaneTextForm label={t("panes.board.comment")} submitLabel={t("panes.board.send")} onSend={(comment) => act(commentOnItem(sessionId, itemId, comment))} />
      {failed && <p className="pane-error" role="alert">{t("panes.failed")}</p>}
    </div>
  );
}

export function BoardPane({ sessionId, version, openItem, onItem }: {
  sessionId: string;
  /** Bumped by the view when the board should be read again. */
  version: number;
  openItem: string | null;
  onItem: (id: string | null) => void;
}) {
  const { t } = useTranslation();
  const board = useResource<Board>(sessionId, () => getBoard(sessionId));
  const { reload } = board;
  useEffect(() => {
    if (version > 0) reload();
  }, [version, reload]);

  if (openItem) {
    return <ItemDetail sessionId={sessionId} itemId={openItem} states={board.data?.states ?? []} onChanged={reload} onClose={() => onItem(null)} />;
  }
  const data = board.data;
  if (!data) return <p className="pane-muted">{board.error ? t("panes.failed") : t("panes.loading")}</p>;
  if (data.items.length === 0) return <p className="pane-muted">{t("panes.board.empty")}</p>;
  return (
    <div className="board" data-testid="board">
      {data.states.map((state) => (
        <section key={state} className="board-column" data-state={state} aria-label={labelFor(t, "boardState", state)}>
          <h3>{labelFor(t, "boardState", state)}</h3>
          <ul className="pane-list">
            {data.items
              .filter((item) => item.state === state)
              .map((item) => (
                <li key={item.id}>
                  <button type="button" className="board-card" onClick={() => onItem(item.id)} data-item-id={item.id}>
                    <span dir="auto">{item.title}</span>
                    {item.assignee && <span className="pane-muted">{item.assignee}</span>}
                  </button>
                </li>
              ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
