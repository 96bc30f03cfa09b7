// What the shell would inject into the page: the page globals and, for desktop mode, a stub
// of the framework's page API that records every call.

/** Runs in the page before any of its scripts. */
function injectGlobals(options) {
  window.__HELPMATE_HTTP__ = options.http;
  window.__HELPMATE_WS__ = options.ws;
  if (options.token) window.__HELPMATE_API_TOKEN__ = options.token;
  window.__VYX_PLATFORM__ = options.platform;
  window.__VYX_OS_VERSION__ = options.osVersion;
  for (const [key, value] of Object.entries(options.storage)) {
    try {
      localStorage.setItem(key, value);
    } catch {
      // The storage of a fresh origin is always writable in the test browser.
    }
  }
  if (!options.desktop) return;
  const calls = [];
  window.__stubCalls = calls;
  // Tests may change the answers while the page runs; `{ __reject__: text }` rejects with the text,
  // `{ __after_ms__: n, value }` answers after a delay.
  const answers = { ...options.answers };
  window.__stubAnswers = answers;
  const invoke = async (cmd, args) => {
    calls.push({ cmd, args: args ?? null });
    if (!(cmd in answers)) throw `Command ${cmd} not found`;
    let answer = answers[cmd];
    if (answer && typeof answer === "object" && "__after_ms__" in answer) {
      await new Promise((resolve) => setTimeout(resolve, answer.__after_ms__));
      answer = answer.value;
    }
    if (answer === "__echo_enabled__") return Boolean(args && args.enabled);
    if (answer && typeof answer === "object" && "__reject__" in answer) throw answer.__reject__;
    return answer;
  };
  const listeners = {};
  window.__stubEmit = (name, payload) => (listeners[name] ?? []).forEach((handler) => handler({ payload }));
  const listen = async (name, handler) => {
    (listeners[name] ??= []).push(handler);
    return () => {
      listeners[name] = (listeners[name] ?? []).filter((h) => h !== handler);
    };
  };
  const current = {
    minimize: async () => void calls.push({ cmd: "window.minimize" }),
    toggleMaximize: async () => {
      calls.push({ cmd: "window.toggleMaximize" });
      if (options.failWindow) throw new Error("not allowed");
    },
    close: async () => void calls.push({ cmd: "window.close" }),
  };
  window.__BRIMLY__ = { core: { invoke }, event: { listen }, window: { getCurrentWindow: () => current } };
  // Only tests that ask for it get the opener; the others see the page's new-tab fallback.
  if (options.opener) window.__BRIMLY__.opener = { openUrl: async (url) => void calls.push({ cmd: "opener.openUrl", args: { url } }) };
}

export const DEFAULT_ANSWERS = {
  app_version: "1.0.6",
  get_autostart: false,
  set_autostart: "__echo_enabled__",
  get_keep_awake: false,
  set_keep_awake: "__echo_enabled__",
  start_window_drag: null,
  pick_folder: "/home/tester/projects/picked",
};

/** Opens the built page at `hash` with the given shell set-up. */
export async function openPage(context, pageOrigin, agent, overrides = {}) {
  const options = {
    http: agent.http,
    ws: agent.ws,
    token: overrides.token ?? agent.token,
    platform: "linux",
    osVersion: "12",
    desktop: true,
    storage: {},
    answers: DEFAULT_ANSWERS,
    failWindow: false,
    opener: false,
    ...overrides,
  };
  const page = await context.newPage();
  const violations = [];
  page.on("console", (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) violations.push(message.text());
  });
  page.on("pageerror", (error) => violations.push(`page error: ${error.message}`));
  await page.addInitScript(injectGlobals, options);
  await page.goto(`${pageOrigin}/${overrides.search ?? ""}${overrides.hash ?? ""}`);
  page.violations = violations;
  return page;
}

/** A connected app's card in the connectors views. */
export const connectorCard = (page, name) => page.locator(`.connector-card[data-connector=${name}]`);
