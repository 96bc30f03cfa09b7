// The page's one usage reporter and the listeners that feed it.
import i18next from "i18next";
import { USAGE_REPORTS_URL } from "../../config";
import { sendPlainWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { platform } from "../../shell/globals";
import { isDesktopMode } from "../../shell/pageApi";
import { readStorage, removeStorage, writeStorage } from "../../shell/storage";
import type { ServerEvent } from "../../ws/frames";
import { featureOfHash, turnErrorCode, type EventName, type EventProperties, type Outcome } from "./usageEvents";
import { FLUSH_MS, TICK_MS, UsageReporter } from "./usageReporter";

let reporter: UsageReporter | null = null;

export function usageReporter(): UsageReporter {
  reporter ??= new UsageReporter({
    url: USAGE_REPORTS_URL,
    desktop: isDesktopMode(),
    platform: platform(),
    locale: () => i18next.language || "en",
    storage: { read: readStorage, write: writeStorage, remove: removeStorage },
    doNotTrack: () => window.navigator.doNotTrack ?? null,
    fetch: (input, init) => window.fetch(input, init),
    uuid: () => crypto.randomUUID(),
    now: () => Date.now(),
    announce: () => sendPlainWindowEvent(WINDOW_EVENTS.usagePreference),
  });
  return reporter;
}

/** Records an event with its properties; nothing outside the desktop app or without consent. */
export function recordUsage<N extends EventName>(name: N, ...properties: EventProperties[N] extends Record<string, never> ? [] : [EventProperties[N]]): void {
  if (isDesktopMode()) usageReporter().record(name, properties[0] ?? {});
}

/** The usage events of a session's socket event: a turn's start, its end with the outcome, its error. */
export function recordTurnUsage(event: ServerEvent, outcome: Outcome | undefined): void {
  if (event.type === "turn_start") recordUsage("task_start");
  if (event.type === "turn_done" && outcome) recordUsage("task_done", { outcome });
  if (event.type === "error") recordUsage("error", { feature: "task", error_code: turnErrorCode(event.data.error_code) });
}

/** The page moved to the view of `hash` without a hash change event (its address was replaced). */
export function recordScreenView(hash: string): void {
  recordUsage("screen_view", { feature: featureOfHash(hash) });
}

/** Starts the reports for this page load; returns the cleanup. */
export function startUsageReports(win: Window = window): () => void {
  if (!isDesktopMode()) return () => undefined;
  const usage = usageReporter();
  void usage.deleteKeptInstall();
  usage.record("app_open");
  recordScreenView(win.location.hash);

  const onHash = () => recordScreenView(win.location.hash);
  const onInput = () => usage.noteInput();
  const onAway = () => usage.pageAway();
  const onVisibility = () => {
    if (win.document.visibilityState === "hidden") usage.pageAway();
  };
  const tick = win.setInterval(() => usage.tick(win.document.visibilityState === "visible" && win.document.hasFocus()), TICK_MS);
  const flush = win.setInterval(() => void usage.flush(), FLUSH_MS);
  const listeners: [EventTarget, string, () => void, boolean][] = [
    [win, "hashchange", onHash, false],
    [win, "pointerdown", onInput, true],
    [win, "keydown", onInput, true],
    [win, "blur", onAway, false],
    [win, "pagehide", onAway, false],
    [win.document, "visibilitychange", onVisibility, false],
  ];
  for (const [target, name, handler, capture] of listeners) target.addEventListener(name, handler, capture);
  return () => {
    win.clearInterval(tick);
    win.clearInterval(flush);
    for (const [target, name, handler, capture] of listeners) target.removeEventListener(name, handler, capture);
  };
}
