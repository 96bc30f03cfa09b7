import { useCallback, useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { sessionMachine } from "../../api/addresses";
import {
  getDmRoute,
  getRecentChannels,
  getRoutingBindings,
  getSubscriptions,
  getUnrouted,
  setDmRoute,
  setRoutingBinding,
  subscribe,
  unsubscribe,
} from "../../api/inbox";
import { text, type JsonObject } from "../../api/json";
import { useFailedFlag } from "../../lib/useFailedFlag";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { useNames } from "../sessions/NamesContext";

interface Routing {
  bindings: JsonObject[];
  unrouted: JsonObject[] | null;
  channels: JsonObject[];
  subscriptions: JsonObject[];
  dmSession: string | null;
}

const EMPTY: Routing = { bindings: [], unrouted: [], channels: [], subscriptions: [], dmSession: null };

const channelOf = (value: JsonObject) => text(value.channel) ?? text(value.id) ?? text(value.name) ?? "";

async function readRouting(machine: string | null): Promise<Routing> {
  const [bindings, unrouted, channels, subscriptions, dmSession] = await Promise.all([
    getRoutingBindings(machine).catch(() => []),
    getUnrouted().catch(() => null),
    getRecentChannels(machine).catch(() => []),
    getSubscriptions(machine).catch(() => []),
    getDmRoute().catch(() => null),
  ]);
  return { bindings, unrouted, channels, subscriptions, dmSession };
}

function RoutingList({ items, none, children: renderItem }: { items: JsonObject[]; none: string; children: (item: JsonObject, index: number) => ReactNode }) {
  if (items.length === 0) return <p className="inbox-note">{none}</p>;
  return <ul className="routing-list">{items.map(renderItem)}</ul>;
}

/** Where inbox items and channel messages go: bindings, channels the sessions follow, direct messages. */
export function InboxRouting({ sessionId }: { sessionId?: string }) {
  const { t } = useTranslation();
  const machine = sessionId ? (sessionMachine(sessionId) ?? null) : null;
  const [routing, setRouting] = useState<Routing>(EMPTY);
  const [binding, setBinding] = useState({ name: "", channel: "", target: "" });
  const { failed, track } = useFailedFlag();
  const { sessionTitle } = useNames();
  // A channel reads by the name the recent-channels list gives it.
  const channelName = (channel: string) => text(routing.channels.find((c) => channelOf(c) === channel)?.name) ?? channel;

  const reload = useCallback(() => {
    void readRouting(machine).then(setRouting);
  }, [machine]);
  useEffect(reload, [reload]);
  useWindowEvent(WINDOW_EVENTS.inboxUnlock, reload);

  const act = (request: Promise<JsonObject>) => track(request, reload);

  const addBinding = (event: FormEvent) => {
    event.preventDefault();
    if (!binding.name.trim() || !binding.channel.trim()) return;
    act(setRoutingBinding({ name: binding.name.trim(), channel: binding.channel.trim(), target: binding.target.trim() }, machine));
    setBinding({ name: "", channel: "", target: "" });
  };

  return (
    <section className="inbox-routing" aria-labelledby="routing-heading" data-testid="inbox-routing">
      <h2 id="routing-heading">{t("inbox.routing.title")}</h2>
      {failed && (
        <p className="inbox-error" role="alert">
          {t("inbox.requestFailed")}
        </p>
      )}
      <div className="routing-block">
        <h3>{t("inbox.routing.dm")}</h3>
        <p className="inbox-note">{routing.dmSession ? t("inbox.routing.dmTo", { session: sessionTitle(routing.dmSession) }) : t("inbox.routing.dmNone")}</p>
        {sessionId && routing.dmSession !== sessionId && (
          <button type="button" className="button small" onClick={() => act(setDmRoute(sessionId))}>
            {t("inbox.routing.dmHere")}
          </button>
        )}
      </div>
      <div className="routing-block">
        <h3>{t("inbox.routing.bindings")}</h3>
        <RoutingList items={routing.bindings} none={t("inbox.routing.noBindings")}>
          {(entry, index) => {
            const target = text(entry.target);
            const values = { name: text(entry.name) ?? "", channel: channelName(text(entry.channel) ?? ""), target: target && sessionTitle(target) };
            return (
              <li key={index} dir="auto">
                {t(target ? "inbox.routing.bindingFor" : "inbox.routing.binding", values)}
              </li>
            );
          }}
        </RoutingList>
        <form className="routing-form" onSubmit={addBinding}>
          {(["name", "channel", "target"] as const).map((field) => (
            <input
              key={field}
              className="request-input"
              value={binding[field]}
              placeholder={t(`inbox.routing.${field}`)}
              aria-label={t(`inbox.routing.${field}`)}
              onChange={(event) => setBinding((b) => ({ ...b, [field]: event.target.value }))}
            />
          ))}
          <button type="submit" className="button small">
            {t("inbox.routing.bind")}
          </button>
        </form>
      </div>
      <div className="routing-block">
        <h3>{t("inbox.routing.unrouted")}</h3>
        {routing.unrouted === null ? (
          <p className="inbox-error">{t("inbox.requestFailed")}</p>
        ) : (
          <RoutingList items={routing.unrouted} none={t("inbox.routing.noUnrouted")}>
            {(entry, index) => (
              <li key={index} dir="auto">
                {text(entry.title) ?? text(entry.text) ?? channelOf(entry)}
              </li>
            )}
          </RoutingList>
        )}
      </div>
      <div className="routing-block">
        <h3>{t("inbox.routing.channels")}</h3>
        <ul className="routing-list">
          {routing.channels.map((entry) => {
            const channel = channelOf(entry);
            return (
              <li key={channel} className="routing-row">
                <span dir="auto">{text(entry.name) ?? channel}</span>
                {sessionId && (
                  <>
                    <button type="button" className="button small" onClick={() => act(subscribe(sessionId, channel, false))}>
                      {t("inbox.routing.follow")}
                    </button>
                    <button type="button" className="button small" onClick={() => act(subscribe(sessionId, channel, true))}>
                      {t("inbox.routing.move")}
                    </button>
                  </>
                )}
              </li>
            );
          })}
        </ul>
      </div>
      <div className="routing-block">
        <h3>{t("inbox.routing.subscriptions")}</h3>
        <RoutingList items={routing.subscriptions} none={t("inbox.routing.noSubscriptions")}>
          {(entry, index) => {
            const owner = text(entry.session_id) ?? "";
            const channel = channelOf(entry);
            return (
              <li key={index} className="routing-row">
                <span dir="auto">{t("inbox.routing.subscription", { channel: channelName(channel), session: sessionTitle(owner) })}</span>
                <button type="button" className="button small" onClick={() => act(unsubscribe(owner, channel))}>
                  {t("inbox.routing.remove")}
                </button>
              </li>
            );
          }}
        </RoutingList>
      </div>
    </section>
  );
}
