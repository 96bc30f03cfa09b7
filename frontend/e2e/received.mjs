// Steps the family browser tests share: the agent server, what it received, the page's window events.
import { eventually } from "./assert.mjs";

export async function withAgent(t, envOverrides) {
  const agent = await t.agent(envOverrides);
  t.cleanups.push(agent.stop);
  return agent;
}

/** The requests the agent server received for `path` (a string or a pattern), in order. */
export function received(agent, method, path) {
  return agent
    .records()
    .filter((r) => r.event === "http" && r.method === method && (typeof path === "string" ? r.path === path : path.test(r.path)));
}

/** Waits until the server received a matching request and returns the last one. */
export async function waitForRequest(agent, method, path, what = `${method} ${path}`) {
  const found = await eventually(() => received(agent, method, path), (list) => list.length > 0, { what });
  return found.at(-1);
}

/** Counts the window events of `names` the page sends from now on. */
export async function watchEvents(page, names) {
  await page.evaluate((list) => {
    window.__seenEvents = Object.fromEntries(list.map((n) => [n, 0]));
    for (const name of list) window.addEventListener(name, () => window.__seenEvents[name]++);
  }, names);
}

export const seenEvents = (page) => page.evaluate(() => window.__seenEvents);

// The navigation stays folded so the audit looks at the view under test.
export const FOLDED_NAV = { "helpmate:nav-collapsed:v1": "1" };

/** What the test machine opened from the sealed bodies it received. */
export async function openedByMachine(agent) {
  const response = await fetch(`${agent.http}/v1/_fixture/opened`, { headers: { "X-Taskhand-Token": agent.token } });
  return (await response.json()).opened;
}
