import { WINDOW_EVENTS } from "../shell/events";

// Whether the agent server has refused the page in this page load. Noted from this module's
// first import on, so a refusal that comes before the page's first render is not missed.
let refused = false;
window.addEventListener(WINDOW_EVENTS.apiUnauthorized, () => {
  refused = true;
});

export function subscribeToRefusal(onChange: () => void): () => void {
  window.addEventListener(WINDOW_EVENTS.apiUnauthorized, onChange);
  return () => window.removeEventListener(WINDOW_EVENTS.apiUnauthorized, onChange);
}

export function refusedThisPageLoad(): boolean {
  return refused;
}

export function forgetRefusalForTesting(): void {
  refused = false;
}
