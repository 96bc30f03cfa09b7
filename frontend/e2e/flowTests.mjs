// Browser tests of the flows that drive the shell's features: updates, dictation, the studio.
import { assert, eventually, noViolations } from "./assert.mjs";
import { DEFAULT_ANSWERS, openPage } from "./page.mjs";

async function withAgent(t, envOverrides) {
  const agent = await t.agent(envOverrides);
  t.cleanups.push(agent.stop);
  return agent;
}

const calls = (page) => page.evaluate(() => window.__stubCalls ?? []);
const callsOf = async (page, cmd) => (await calls(page)).filter((c) => c.cmd === cmd);
const setAnswer = (page, cmd, value) => page.evaluate(([c, v]) => (window.__stubAnswers[c] = v), [cmd, value]);

export const flowTests = [
  {
    name: "the update banner offers a found release 2 s after start, Later dismisses it, an announcement brings it back",
    async run(t) {
      const agent = await withAgent(t);
      const release = { version: "1.2.0", notes: "Faster start\nNew voice settings", pub_date: null };
      const page = await openPage(t.context, t.pageOrigin, agent, {
        answers: { ...DEFAULT_ANSWERS, check_for_update: release, install_update: { __reject__: "no browser" } },
      });
      const banner = page.locator("[data-testid=update-banner]");
      await page.locator("[data-testid=conversation]").waitFor();
      assert.equal(await banner.count(), 0, "no banner before the first check");
      await banner.waitFor({ timeout: 5000 });
      const text = await banner.innerText();
      assert.match(text, /Update available/);
      assert.match(text, /Brimly Tessaro v1\.2\.0 is available\./);
      assert.match(text, /What’s new[\s\S]*Faster start/);
      assert.equal((await callsOf(page, "check_for_update")).length, 1);

      await banner.getByRole("button", { name: "View update" }).click();
      await banner.getByText("Couldn't open the update page. Please retry.").waitFor();
      assert.equal((await callsOf(page, "install_update")).length, 1);

      await banner.getByRole("button", { name: "Later" }).click();
      assert.equal(await banner.count(), 0);
      await page.evaluate(() =>
        window.dispatchEvent(new CustomEvent("brimly:update-available", { detail: { version: "2.0", notes: "" } })),
      );
      assert.equal(await banner.count(), 0, "a version that is not plain is ignored");
      await page.evaluate(() =>
        window.dispatchEvent(new CustomEvent("brimly:update-available", { detail: { version: "1.2.0", notes: "" } })),
      );
      await banner.waitFor();
      assert.doesNotMatch(await banner.innerText(), /What’s new/);
      noViolations(page);
    },
  },
  {
    name: "the manual update check shows the latest, the service errors and a found version",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/general",
        answers: { ...DEFAULT_ANSWERS, check_for_update: null, install_update: null },
      });
      const row = page.locator("[data-testid=update-check]");
      await row.waitFor();
      const button = row.getByRole("button");
      const cases = [
        [null, "You're on the latest version."],
        [{ __reject__: "UPDATE_NETWORK: offline" }, "Could not connect to the update service. Please retry."],
        [{ __reject__: "UPDATE_SERVICE: 502" }, "The update service is temporarily unavailable."],
        [{ __reject__: "bad signature" }, "Couldn't check right now."],
      ];
      for (const [answer, shown] of cases) {
        await setAnswer(page, "check_for_update", answer);
        await button.click();
        await row.getByText(shown).waitFor();
      }
      await setAnswer(page, "check_for_update", { __after_ms__: 400, value: { version: "1.3.0", notes: "" } });
      const before = (await callsOf(page, "check_for_update")).length;
      await button.click();
      await row.getByRole("button", { name: "Checking…" }).waitFor();
      await row.getByRole("button", { name: "Checking…" }).click({ force: true }).catch(() => undefined);
      const view = row.getByRole("button", { name: "View version 1.3.0" });
      await view.waitFor();
      assert.equal((await callsOf(page, "check_for_update")).length, before + 1, "a second click while checking does nothing");
      await page.locator("[data-testid=update-banner]").waitFor();
      await view.click();
      await eventually(() => callsOf(page, "install_update"), (c) => c.length === 1, { what: "install" });
      noViolations(page);
    },
  },
];
