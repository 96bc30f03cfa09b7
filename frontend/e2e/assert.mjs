import assert from "node:assert/strict";

/** Polls `read` until `check` holds or the time is up; returns the last value. */
export async function eventually(read, check, { timeout = 8000, interval = 50, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await read();
    if (check(last)) return last;
    if (Date.now() > end) throw new Error(`${what} not reached; last value: ${JSON.stringify(last)}`);
    await new Promise((done) => setTimeout(done, interval));
  }
}

export function noViolations(page) {
  assert.deepEqual(page.violations, [], "the page ran under its content security policy without refusals");
}

export { assert };
