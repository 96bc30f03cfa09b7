// Browser tests of the flows that drive the shell's features: updates, dictation, the studio.
import { auditView } from "./axe.mjs";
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

const STATUS = {
  recording: false,
  model_installed: false,
  model_verified: false,
  test_passed: false,
  download_in_progress: false,
  model_name: "Whisper Base English (local)",
  model_bytes: 147964211,
  supported: true,
  device_summary: "macOS 14.4.1 · Apple Silicon",
  compatibility_reason: null,
};
const VERIFIED = { ...STATUS, model_installed: true, model_verified: true };

/** Records the statuses the page announces to its other views. */
const watchVoiceEvents = (page) =>
  page.evaluate(() => {
    window.__voiceEvents = [];
    window.addEventListener("helpmate:voice-input-changed", (e) => window.__voiceEvents.push(e.detail));
  });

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
      await auditView(page, "the update banner offers a found release 2 s after start, Later dismisses it, an announcement brings it back");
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
      // The banner's own first check runs two seconds after start; let it pass so the counts below see only the row.
      await eventually(() => callsOf(page, "check_for_update"), (c) => c.length >= 1, { what: "the banner's first check" });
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
      await auditView(page, "the manual update check shows the latest, the service errors and a found version");
      noViolations(page);
    },
  },
  {
    name: "voice settings download the model with progress, test the microphone and delete the model",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/voice",
        answers: {
          ...DEFAULT_ANSWERS,
          get_dictation_status: STATUS,
          download_dictation_model: { __after_ms__: 1500, value: VERIFIED },
          cancel_dictation_model_download: null,
          start_dictation: { ...VERIFIED, recording: true },
          stop_dictation: "   ",
          mark_dictation_test_passed: { ...VERIFIED, test_passed: true },
          delete_dictation_model: STATUS,
        },
      });
      const section = page.locator("[data-testid=voice-settings]");
      await section.locator("[data-testid=voice-model-state]").waitFor();
      await watchVoiceEvents(page);
      assert.match(await section.innerText(), /141 MiB/);

      await section.getByRole("button", { name: "Download" }).click();
      const progress = section.locator("[data-testid=voice-progress]");
      await progress.waitFor();
      assert.match(await progress.innerText(), /0% · 0 MiB of 141 MiB/);
      await page.evaluate(() =>
        window.__stubEmit("dictation-download-progress", { downloaded_bytes: 73982105, total_bytes: 147964211 }),
      );
      await progress.getByText("50% · 71 MiB of 141 MiB").waitFor();
      await section.getByRole("button", { name: "Stop download" }).click();
      assert.equal((await callsOf(page, "cancel_dictation_model_download")).length, 1);
      await eventually(() => section.getAttribute("data-state"), (s) => s === "verified", { what: "verified model" });
      const announced = await page.evaluate(() => window.__voiceEvents);
      assert.ok(announced.some((s) => s.model_verified === true), "the new status went to the composer");

      await setAnswer(page, "get_dictation_status", VERIFIED);
      const test = section.locator("[data-testid=voice-test]");
      await test.getByRole("button", { name: "Test microphone" }).click();
      await test.getByRole("button", { name: "Stop and transcribe" }).click();
      await section.getByText("No speech detected — try again.").waitFor();
      assert.equal((await callsOf(page, "mark_dictation_test_passed")).length, 0);

      await setAnswer(page, "stop_dictation", "  hello world  ");
      await test.getByRole("button", { name: "Test microphone" }).click();
      await test.getByRole("button", { name: "Stop and transcribe" }).click();
      await test.getByText("“hello world”").waitFor();
      await test.getByText("Test passed. Dictation is ready in the composer.").waitFor();
      assert.equal((await callsOf(page, "mark_dictation_test_passed")).length, 1);

      await section.getByRole("button", { name: "Delete model" }).click();
      await section.getByText("Delete this model?").waitFor();
      await auditView(page, "the voice settings asking to delete the model");
      assert.equal((await callsOf(page, "delete_dictation_model")).length, 0, "nothing is deleted before the confirmation");
      await section.getByRole("button", { name: "Delete model" }).last().click();
      await eventually(() => section.getAttribute("data-state"), (s) => s === "missing", { what: "deleted model" });
      assert.equal(await test.getByText("“hello world”").count(), 0);
      await auditView(page, "voice settings download the model with progress, test the microphone and delete the model");
      noViolations(page);
    },
  },
  {
    name: "voice settings verify an unverified model on open and explain an unsupported device",
    async run(t) {
      const agent = await withAgent(t);
      const unverified = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/voice",
        answers: {
          ...DEFAULT_ANSWERS,
          get_dictation_status: { ...STATUS, model_installed: true },
          verify_dictation_model: { __reject__: "Voice model checksum mismatch." },
        },
      });
      await unverified.getByText("Voice model checksum mismatch.").waitFor();
      assert.equal((await callsOf(unverified, "verify_dictation_model")).length, 1);

      const unsupported = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/voice",
        answers: {
          ...DEFAULT_ANSWERS,
          get_dictation_status: { ...STATUS, supported: false, compatibility_reason: "Voice Input requires macOS 12 or newer." },
        },
      });
      const section = unsupported.locator("[data-testid=voice-settings]");
      await section.getByText("Voice Input requires macOS 12 or newer.").waitFor();
      assert.ok(await section.getByRole("button", { name: "Download" }).isDisabled());

      const browser = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/voice", desktop: false });
      await browser.getByText("Voice Input setup is available in the Brimly Tessaro desktop app.").waitFor();
      await auditView(unsupported, "voice settings verify an unverified model on open and explain an unsupported device");
      noViolations(unsupported);
    },
  },
  {
    name: "dictation in the composer records with a timer and meter, cancels on Escape and appends the transcript",
    async run(t) {
      const agent = await withAgent(t);
      const ready = { ...VERIFIED, test_passed: true };
      const page = await openPage(t.context, t.pageOrigin, agent, {
        answers: {
          ...DEFAULT_ANSWERS,
          get_dictation_status: ready,
          start_dictation: { ...ready, recording: true },
          dictation_level: 0.5,
          cancel_dictation: { __reject__: "nothing to cancel" },
          stop_dictation: { __after_ms__: 300, value: "  to Dana tomorrow  " },
        },
      });
      const input = page.locator("[data-testid=composer-input]");
      await input.waitFor();
      await input.fill("Send the report   ");
      const control = page.locator("[data-testid=dictation]");
      const mic = page.locator("[data-testid=dictation-button]");

      await mic.click();
      await eventually(() => control.getAttribute("data-recording"), (r) => r === "true", { what: "recording" });
      await setAnswer(page, "get_dictation_status", ready);
      assert.equal(await page.locator("[data-testid=dictation-timer]").innerText(), "0:00");
      await eventually(() => page.locator("[data-testid=dictation-meter] span").count(), (n) => n === 14, { what: "full meter" });
      assert.ok((await callsOf(page, "dictation_level")).length >= 14);
      assert.ok(await page.locator("[data-testid=send-button]").isDisabled(), "no sending while recording");
      await page.keyboard.press("Escape");
      await eventually(() => control.getAttribute("data-recording"), (r) => r === "false", { what: "cancelled" });
      assert.equal((await callsOf(page, "cancel_dictation")).length, 1);
      const polls = (await callsOf(page, "dictation_level")).length;
      await page.waitForTimeout(300);
      assert.equal((await callsOf(page, "dictation_level")).length, polls, "no polling after the recording ended");

      await mic.click();
      await eventually(() => control.getAttribute("data-recording"), (r) => r === "true", { what: "recording again" });
      await auditView(page, "the composer while dictating");
      await mic.click();
      await control.getByText("Transcribing…").waitFor();
      await eventually(() => input.inputValue(), (v) => v === "Send the report to Dana tomorrow", { what: "transcript appended" });
      await eventually(() => page.evaluate(() => document.activeElement?.dataset.testid), (id) => id === "composer-input", {
        what: "composer focused",
      });

      await setAnswer(page, "stop_dictation", null);
      await setAnswer(page, "get_dictation_status", { ...ready, recording: true });
      await page.evaluate((s) => window.dispatchEvent(new CustomEvent("helpmate:voice-input-changed", { detail: s })), {
        ...ready,
        recording: true,
      });
      await mic.click();
      await control.getByText("Could not transcribe your recording.").waitFor();
      await auditView(page, "dictation in the composer records with a timer and meter, cancels on Escape and appends the transcript");
      noViolations(page);
    },
  },
  {
    name: "the composer microphone opens the voice settings while dictation is not set up",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        answers: { ...DEFAULT_ANSWERS, get_dictation_status: VERIFIED, start_dictation: { ...VERIFIED, recording: true } },
      });
      await page.locator("[data-testid=dictation-button]").click();
      await page.locator("[data-testid=settings][data-section=voice]").waitFor();
      assert.equal((await callsOf(page, "start_dictation")).length, 0);
      await eventually(() => page.evaluate(() => location.hash), (h) => h === "#/settings/voice", { what: "hash" });

      const browser = await openPage(t.context, t.pageOrigin, agent, { desktop: false });
      await browser.locator("[data-testid=composer-input]").waitFor();
      assert.equal(await browser.locator("[data-testid=dictation-button]").count(), 0);
      await auditView(page, "the composer microphone opens the voice settings while dictation is not set up");
      noViolations(page);
    },
  },
  {
    name: "the studio page starts, opens and stops the studio and explains failures",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/tools/studio",
        answers: { ...DEFAULT_ANSWERS, open_creation_studio: null, close_creation_studio: null },
      });
      const studio = page.locator("[data-testid=studio]");
      const status = studio.locator("[data-testid=studio-status]");
      await status.getByText("Not running").waitFor();
      await studio.getByRole("button", { name: "Start" }).click();
      await status.getByText("Starting the studio…").waitFor();
      assert.equal(await studio.getByRole("button", { name: "Open" }).count(), 0);
      await status.getByText("Ready to open", { exact: true }).waitFor({ timeout: 6000 });
      await studio.getByRole("button", { name: "Open" }).click();
      await eventually(() => callsOf(page, "open_creation_studio"), (c) => c.length === 1, { what: "window opened" });
      assert.deepEqual((await callsOf(page, "open_creation_studio"))[0].args, {
        url: "http://127.0.0.1:47831/studio/?session=fixture",
      });

      await studio.getByRole("button", { name: "Stop" }).click();
      await status.getByText("Not running").waitFor();
      const paths = agent.records().filter((r) => r.event === "http").map((r) => `${r.method} ${r.path}`);
      const stopAt = paths.lastIndexOf("POST /v1/brimly/studio/stop");
      assert.ok(stopAt >= 0, "the studio was stopped on the agent server");
      assert.equal((await callsOf(page, "close_creation_studio")).length, 1, "the window closed first");
      const reads = paths.filter((p) => p === "GET /v1/brimly/studio").length;
      await page.waitForTimeout(2300);
      const later = agent.records().filter((r) => r.path === "/v1/brimly/studio" && r.method === "GET").length;
      assert.ok(later > reads, "the state is read every 2 s");

      const missingAgent = await withAgent(t, { TASKHAND_FIXTURE_STUDIO: "missing" });
      const missing = await openPage(t.context, t.pageOrigin, missingAgent, { hash: "#/tools/studio" });
      const card = missing.locator("[data-testid=studio]");
      await card.getByRole("button", { name: "Installation guide" }).waitFor();
      await card.getByRole("button", { name: "Start" }).click();
      await card.getByText("Install DeepSeek Harness before opening the studio.").waitFor();
      await auditView(page, "the studio page starts, opens and stops the studio and explains failures");
      noViolations(page);
    },
  },
  {
    name: "account sign-in runs the native handshake in the desktop shell and the browser sign-in elsewhere",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/account",
        platform: "macos",
        answers: { ...DEFAULT_ANSWERS, account_authenticate: { __reject__: "cancelled" } },
      });
      const account = page.locator("[data-testid=account]");
      await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "false", { what: "status read" });
      assert.equal(await account.getByRole("button", { name: "Continue with Apple" }).count(), 1);
      await account.getByRole("button", { name: "Sign in", exact: true }).click();
      await eventually(
        () => agent.records().filter((r) => r.path === "/v1/cloud/native/cancel").map((r) => r.body),
        (bodies) => bodies.length === 1 && bodies[0].state === "fixture-native-state",
        { what: "cancelled on the agent server" },
      );
      await account.getByRole("button", { name: "Sign in", exact: true }).waitFor();
      assert.equal(await account.getByRole("alert").count(), 0, "a cancellation shows nothing");
      const [call] = await callsOf(page, "account_authenticate");
      assert.deepEqual(call.args, {
        operation: "web",
        state: "fixture-native-state",
        url: "https://id.example/authorize?state=fixture-native-state",
      });

      await setAnswer(page, "account_authenticate", { ok: true, code: "x".repeat(8193) });
      await account.getByRole("button", { name: "Sign in", exact: true }).click();
      await account.getByText("Could not complete sign-in. Please try again.").waitFor();

      await setAnswer(page, "account_authenticate", { ok: true, code: "native-code" });
      await page.evaluate(() => {
        window.__cloudChanged = 0;
        window.addEventListener("helpmate:cloud-changed", () => window.__cloudChanged++);
      });
      await account.getByRole("button", { name: "Sign in", exact: true }).click();
      await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "true", { what: "signed in" });
      assert.ok((await page.evaluate(() => window.__cloudChanged)) >= 1);
      const complete = agent.records().filter((r) => r.path === "/v1/cloud/native/complete");
      assert.equal(complete.length, 1);

      // On Linux the shell signs in natively too, without Apple.
      const linuxAgent = await withAgent(t);
      const linux = await openPage(t.context, t.pageOrigin, linuxAgent, {
        hash: "#/settings/account",
        answers: { ...DEFAULT_ANSWERS, account_authenticate: { ok: true, code: "linux-code" } },
      });
      const card = linux.locator("[data-testid=account]");
      await eventually(() => card.getAttribute("data-signed-in"), (s) => s === "false", { what: "status read" });
      assert.equal(await card.getByRole("button", { name: "Continue with Apple" }).count(), 0);
      await card.getByRole("button", { name: "Sign in", exact: true }).click();
      await eventually(() => card.getAttribute("data-signed-in"), (s) => s === "true", { what: "native sign-in on Linux" });
      const [linuxCall] = await callsOf(linux, "account_authenticate");
      assert.equal(linuxCall.args.operation, "web");
      assert.ok(!linuxAgent.records().some((r) => r.path === "/v1/cloud/login"));

      // Outside the shell the browser finishes the sign-in.
      const browserAgent = await withAgent(t);
      const browser = await openPage(t.context, t.pageOrigin, browserAgent, { hash: "#/settings/account", desktop: false });
      const browserCard = browser.locator("[data-testid=account]");
      await eventually(() => browserCard.getAttribute("data-signed-in"), (s) => s === "false", { what: "status read" });
      await browserCard.getByRole("button", { name: "Sign in", exact: true }).click();
      await eventually(() => browserCard.getAttribute("data-signed-in"), (s) => s === "true", { what: "browser sign-in" });
      assert.ok(browserAgent.records().some((r) => r.path === "/v1/cloud/login"));
      await auditView(page, "Sign in");
      noViolations(page);
    },
  },
  {
    name: "the machines section lists machines, renames one and removes one after a confirmation",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const row = page.locator("[data-testid=machines] [data-machine-id=m-atlas]");
      await row.waitFor();
      assert.match(await row.innerText(), /Connected/);
      await page.evaluate(() => {
        window.__machinesChanged = 0;
        window.addEventListener("taskhand:machines-changed", () => window.__machinesChanged++);
      });
      await row.getByRole("textbox", { name: "Machine name" }).fill("  Render box ");
      await row.getByRole("button", { name: "Rename" }).click();
      await eventually(() => row.getByRole("textbox", { name: "Machine name" }).inputValue(), (v) => v === "Render box", { what: "renamed" });
      const patch = agent.records().find((r) => r.method === "PATCH" && r.path === "/v1/machines/m-atlas");
      assert.deepEqual(patch.body, { name: "Render box" });

      await row.getByRole("button", { name: "Remove" }).click();
      await row.getByText("Remove Render box from this computer?").waitFor();
      assert.ok(!agent.records().some((r) => r.method === "DELETE"), "nothing is removed before the confirmation");
      await row.getByRole("button", { name: "Remove" }).last().click();
      await page.locator("[data-testid=machines]").getByText("No machines yet.").waitFor();
      assert.ok((await page.evaluate(() => window.__machinesChanged)) >= 2);
      await auditView(page, "the machines section lists machines, renames one and removes one after a confirmation");
      noViolations(page);
    },
  },
  {
    name: "the approval address shows the asking device in the machines settings until it is approved",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/approve/QX7-42LM" });
      const card = page.locator("[data-testid=device-approval]");
      await card.getByText("Pixel 8 (Dana)").waitFor();
      assert.equal(await page.evaluate(() => location.hash), "#/approve/QX7-42LM", "the hash stays while pending");
      await card.getByRole("button", { name: "Approve" }).click();
      await eventually(() => page.evaluate(() => location.hash), (h) => h === "#/settings/machines", { what: "hash after approval" });
      assert.equal(await card.count(), 0);
      assert.ok(agent.records().some((r) => r.method === "POST" && r.path === "/v1/remote/device/QX7-42LM/approve"));
      await auditView(page, "the approval address shows the asking device in the machines settings until it is approved");
      noViolations(page);
    },
  },
];
