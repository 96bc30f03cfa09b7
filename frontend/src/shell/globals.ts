import { derivePlatform, osMajorVersion, type Platform } from "./platform";

// The shell's page-globals script sets these before the page runs; they are read when needed
// because cloud-mode sign-in stores the token later.

function nonEmpty(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function loadedOverHttps(): boolean {
  return window.location.protocol === "https:";
}

export function httpBase(): string {
  const injected = nonEmpty(window.__HELPMATE_HTTP__);
  if (injected) return injected;
  return loadedOverHttps() ? window.location.origin : "http://127.0.0.1:8765";
}

export function wsBase(): string {
  const injected = nonEmpty(window.__HELPMATE_WS__);
  if (injected) return injected;
  return loadedOverHttps() ? `wss://${window.location.host}` : "ws://127.0.0.1:8765";
}

export function apiToken(): string {
  return nonEmpty(window.__HELPMATE_API_TOKEN__) ?? "";
}

export function setApiToken(token: string): void {
  window.__HELPMATE_API_TOKEN__ = token;
}

export function platform(): Platform {
  return derivePlatform(window.__VYX_PLATFORM__, window.navigator.userAgent);
}

export function osMajor(): number {
  return osMajorVersion(window.__VYX_OS_VERSION__);
}

export function nativeAppleAuth(): boolean {
  return window.__VYX_NATIVE_APPLE_AUTH__ === true;
}

export function nativeWindowRequested(): boolean {
  return Boolean(window.__BRIMLY_NATIVE_WINDOW__);
}
