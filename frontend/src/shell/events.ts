import { useEffect, useRef } from "react";

// Window-wide DOM events through which views, the shell and the request function stay in step.
export const WINDOW_EVENTS = {
  openSettings: "helpmate:open-settings",
  openOnboarding: "helpmate:open-onboarding",
  voiceInputChanged: "helpmate:voice-input-changed",
  updateAvailable: "brimly:update-available",
  apiUnauthorized: "taskhand:api-unauthorized",
  rootsChanged: "helpmate:roots-changed",
  cloudChanged: "helpmate:cloud-changed",
  inboxUnlock: "helpmate:inbox-unlock",
  personasChanged: "helpmate:personas-changed",
  memoryChanged: "helpmate:memory-changed",
  automationsChanged: "helpmate:automations-changed",
  machinesChanged: "taskhand:machines-changed",
  openTask: "vyx-open-task",
  openArtifact: "vyx-open-artifact",
  openBoard: "vyx-open-board",
  focusImport: "vyx-focus-import",
  themePref: "tasknest:theme-pref",
  textSize: "tasknest:text-size",
  usagePreference: "brimly:usage-preference",
} as const;

export type WindowEventName = (typeof WINDOW_EVENTS)[keyof typeof WINDOW_EVENTS];

export function sendWindowEvent(name: WindowEventName, detail?: unknown): void {
  window.dispatchEvent(detail === undefined ? new CustomEvent(name) : new CustomEvent(name, { detail }));
}

export function sendPlainWindowEvent(name: WindowEventName): void {
  window.dispatchEvent(new Event(name));
}

/** Subscribes for the component's lifetime; the latest handler is always the one called. */
export function useWindowEvent(name: WindowEventName, handler: (detail: unknown) => void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const listener = (event: Event) => latest.current(event instanceof CustomEvent ? event.detail : undefined);
    window.addEventListener(name, listener);
    return () => window.removeEventListener(name, listener);
  }, [name]);
}
