// Types of the desktop framework's global page API object, as far as the page uses it.

export type InvokeArgs = Record<string, unknown>;

export interface PageWindow {
  minimize?: () => Promise<unknown>;
  toggleMaximize?: () => Promise<unknown>;
  close?: () => Promise<unknown>;
}

export interface PageEvent {
  payload: unknown;
}

export interface PageApi {
  core?: { invoke?: (cmd: string, args?: InvokeArgs) => Promise<unknown> };
  event?: {
    listen?: (name: string, handler: (event: PageEvent) => void) => Promise<() => void>;
  };
  window?: { getCurrentWindow?: () => PageWindow | null | undefined };
  opener?: { openUrl?: (url: string) => Promise<unknown> };
}

export interface WebkitMessageHandlers {
  [name: string]: { postMessage?: (message: unknown) => void } | undefined;
}

declare global {
  interface Window {
    __BRIMLY__?: PageApi;
    __HELPMATE_HTTP__?: string;
    __HELPMATE_WS__?: string;
    __HELPMATE_API_TOKEN__?: string;
    __VYX_PLATFORM__?: string;
    __VYX_OS_VERSION__?: string;
    __VYX_NATIVE_APPLE_AUTH__?: unknown;
    __BRIMLY_NATIVE_WINDOW__?: unknown;
    webkit?: { messageHandlers?: WebkitMessageHandlers };
  }
}

export function pageApi(): PageApi | undefined {
  const api = window.__BRIMLY__;
  return api && typeof api === "object" ? api : undefined;
}

// Desktop mode is fixed for the page load: the framework injects its object before any page script.
const desktopAtLoad = typeof window !== "undefined" && pageApi() !== undefined;

export function isDesktopMode(): boolean {
  return desktopAtLoad;
}

export function isDesktopModeNowForTesting(): boolean {
  return pageApi() !== undefined;
}
