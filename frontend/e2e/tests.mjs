import { auditView } from "./axe.mjs";
import { assert, eventually, noViolations } from "./assert.mjs";
import { flowTests } from "./flowTests.mjs";
import { openPage } from "./page.mjs";

async function withAgent(t, envOverrides) {
  const agent = await t.agent(envOverrides);
  t.cleanups.push(agent.stop);
  return agent;
}

const calls = (page) => page.evaluate(() => window.__stubCalls ?? []);

async function openSettingsByKeyboard(page) {
  await page.locator("[data-testid=conversation]").waitFor();
  await page.keyboard.press("Control+,");
  await page.locator("[data-testid=settings]").waitFor();
}

export const tests = [
  {
    name: "start-up waits for the agent server's health before reading the rest",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_READY_DELAY_MS: "2500" });
      const page = await openPage(t.context, t.pageOrigin, agent);
      await page.locator("[data-testid=boot-splash]").waitFor();
      await page.locator("[data-testid=conversation]").waitFor({ timeout: 10_000 });
      const http = agent.records().filter((r) => r.event === "http");
      const health = http.filter((r) => r.path === "/v1/health");
      assert.ok(health.some((r) => r.status === 503), "the page asked while the server was starting");
      assert.equal(health.at(-1).status, 200);
      assert.ok(health.every((r) => r.token === "ok" && r.origin === t.pageOrigin));
      const firstOther = http.findIndex((r) => r.path !== "/v1/health");
      const lastHealth = http.map((r) => r.path).lastIndexOf("/v1/health");
      assert.ok(firstOther > lastHealth, "nothing else is read before health answers");
      assert.equal(await page.locator("[data-testid=current-model]").getAttribute("data-model"), "qwen3:8b");
      assert.equal(await page.locator("[data-testid=current-model]").textContent(), "Qwen3 8B");
      await auditView(page, "start-up waits for the agent server's health before reading the rest");
      noViolations(page);
    },
  },
  {
    name: "restores the session named by the hash, else the latest one",
    async run(t) {
      const agent = await withAgent(t);
      const named = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_sales_q1" });
      await eventually(
        () => named.locator("[data-testid=conversation]").getAttribute("data-session-id").catch(() => null),
        (id) => id === "s_sales_q1",
        { what: "hash session" },
      );
      assert.match(await named.locator("[data-testid=history]").innerText(), /Q1 sales table/);
      await auditView(named, "restores the session named by the hash, else the latest one");
      noViolations(named);

      const latest = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/missing" });
      await eventually(
        () => latest.locator("[data-testid=conversation]").getAttribute("data-session-id").catch(() => null),
        (id) => id === "s_weekly_brief",
        { what: "latest session" },
      );
    },
  },
  {
    name: "the session list groups sessions by machine and switching rewrites the hash",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent);
      const remote = page.locator("[data-machine=m-atlas]");
      await remote.waitFor();
      assert.match(await remote.innerText(), /Atlas workstation[\s\S]*Check the render queue/i);
      assert.equal(await page.locator("[data-session-id=__automation_probe]").count(), 0);
      await page.locator("button[data-session-id=r_render_farm]").click();
      await eventually(() => page.evaluate(() => location.hash), (h) => h === "#/s/r_render_farm", { what: "hash" });
      await eventually(
        () => page.locator("[data-testid=history]").innerText().catch(() => ""),
        (text) => text.includes("render queue"),
        { what: "remote history" },
      );
      const paths = agent.records().map((r) => r.path);
      assert.ok(paths.includes("/v1/machines/m-atlas/sessions/r_render_farm/messages"));
      await auditView(page, "the session list groups sessions by machine and switching rewrites the hash");
      noViolations(page);
    },
  },
  {
    name: "a refused token puts the page on the reconnect splash",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { token: "f".repeat(64) });
      const gate = page.locator("[data-testid=unauthorized-gate]");
      await gate.waitFor({ timeout: 10_000 });
      assert.match(await gate.innerText(), /Reconnect to Brimly/);
      assert.match(await gate.innerText(), /This window lost its connection\. Reopen Brimly to continue\./);
      assert.equal(await page.locator("[data-testid=nav-rail]").count(), 0);
      await gate.getByRole("button", { name: "Reload" }).click();
      await page.waitForLoadState("load");
      await auditView(page, "a refused token puts the page on the reconnect splash");
      noViolations(page);
    },
  },
  {
    name: "the unauthorized event replaces a running frame by the splash",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent);
      await page.locator("[data-testid=conversation]").waitFor();
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("taskhand:api-unauthorized")));
      await page.locator("[data-testid=unauthorized-gate]").waitFor();
      assert.equal(await page.locator("[data-testid=conversation]").count(), 0);
      assert.equal(await page.locator("[data-testid=unauthorized-gate] .tessaro-window-controls").count(), 1);
      await auditView(page, "the reconnect splash over the frame");
    },
  },
  {
    name: "Arabic is written right to left",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { storage: { "taskhand.lang": "ar" } });
      await page.locator("[data-testid=conversation]").waitFor();
      const doc = await page.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));
      assert.deepEqual(doc, { lang: "ar", dir: "rtl" });
      assert.equal(await page.locator(".nav-primary").innerText(), "جلسة جديدة");
      const nav = await page.locator("[data-testid=nav-rail]").boundingBox();
      assert.ok(nav && nav.x > 600, "the navigation sits on the right");
      await auditView(page, "Arabic is written right to left");
      noViolations(page);
    },
  },
  {
    name: "the version control shows the shell's version, else 1.0.0",
    async run(t) {
      const agent = await withAgent(t);
      const desktop = await openPage(t.context, t.pageOrigin, agent);
      await openSettingsByKeyboard(desktop);
      await eventually(() => desktop.locator("[data-testid=app-version]").innerText(), (v) => v === "1.0.6", { what: "version" });

      const suffixed = await openPage(t.context, t.pageOrigin, agent, { answers: { app_version: "1.0.6-beta.2" } });
      await openSettingsByKeyboard(suffixed);
      await new Promise((done) => setTimeout(done, 300));
      assert.equal(await suffixed.locator("[data-testid=app-version]").innerText(), "1.0.0");

      const browserOnly = await openPage(t.context, t.pageOrigin, agent, { desktop: false });
      await openSettingsByKeyboard(browserOnly);
      assert.equal(await browserOnly.locator("[data-testid=app-version]").innerText(), "1.0.0");
      assert.equal(await browserOnly.locator(".tessaro-window-controls").count(), 0);
      assert.equal(await browserOnly.locator("[data-testid=keep-awake-switch]").count(), 0);
      await auditView(browserOnly, "the version control shows the shell's version, else 1.0.0");
      noViolations(browserOnly);
    },
  },
  {
    name: "switches show what the shell answered",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        answers: { app_version: "1.0.6", get_autostart: true, set_autostart: false, get_keep_awake: false, set_keep_awake: "__echo_enabled__" },
      });
      await openSettingsByKeyboard(page);
      const autostart = page.locator("[data-testid=autostart-switch]");
      const keepAwake = page.locator("[data-testid=keep-awake-switch]");
      await eventually(() => autostart.getAttribute("aria-checked"), (v) => v === "true", { what: "autostart read" });
      await autostart.click();
      await eventually(() => autostart.getAttribute("aria-checked"), (v) => v === "false", { what: "autostart answer" });
      await keepAwake.click();
      await eventually(() => keepAwake.getAttribute("aria-checked"), (v) => v === "true", { what: "keep-awake answer" });
      const made = (await calls(page)).filter((c) => c.cmd.startsWith("set_"));
      assert.deepEqual(made, [
        { cmd: "set_autostart", args: { enabled: false } },
        { cmd: "set_keep_awake", args: { enabled: true } },
      ]);
    },
  },
  {
    name: "window controls, dragging and the tray's settings event",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { failWindow: true });
      await page.locator("[data-testid=conversation]").waitFor();
      const group = page.locator(".tessaro-window-controls");
      assert.equal(await group.getAttribute("aria-label"), "Window controls");
      assert.equal(await group.getAttribute("data-platform"), "linux");
      await page.getByRole("button", { name: "Minimize" }).click();
      await page.getByRole("button", { name: "Maximize or restore" }).click();
      await eventually(() => group.innerText(), (text) => text.includes("Window action unavailable."), { what: "failure note" });
      await page.getByRole("button", { name: "Minimize" }).click();
      await eventually(() => group.innerText(), (text) => !text.includes("Window action unavailable."), { what: "note cleared" });
      await page.locator(".tessaro-window-close").click();

      const title = await page.locator("[data-testid=drag-title]").boundingBox();
      await page.mouse.move(title.x + 40, title.y + title.height / 2);
      await page.mouse.down();
      await page.mouse.up();
      await page.mouse.down({ button: "right" });
      await page.mouse.up({ button: "right" });
      await page.locator("[data-testid=toggle-nav]").dispatchEvent("pointerdown", { button: 0 });
      const names = (await calls(page)).map((c) => c.cmd).filter((c) => c.startsWith("window.") || c === "start_window_drag");
      assert.deepEqual(names, ["window.minimize", "window.toggleMaximize", "window.minimize", "window.close", "start_window_drag"]);

      await page.evaluate(() => window.dispatchEvent(new CustomEvent("helpmate:open-settings")));
      await page.locator("[data-testid=settings][data-section=appearance]").waitFor();
      await page.keyboard.press("Control+b");
      await eventually(() => page.locator("[data-testid=nav-rail]").count(), (n) => n === 0, { what: "navigation hidden" });
      assert.equal(await page.evaluate(() => localStorage.getItem("helpmate:nav-collapsed:v1")), "1");
      await auditView(page, "window controls, dragging and the tray's settings event");
      noViolations(page);
    },
  },
  {
    name: "settings routes, theme before the first paint and the folder choice",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/helpmates", storage: { "tasknest-theme": "dark" } });
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
      await page.locator("[data-testid=settings][data-section=personas]").waitFor();
      assert.equal(await page.evaluate(() => location.hash), "#/settings/helpmates");
      await page.locator(".settings-link", { hasText: "Appearance" }).click();
      assert.equal(await page.evaluate(() => location.hash), "#/settings/general");
      await page.getByRole("radio", { name: "Light" }).click();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
      assert.equal(await page.evaluate(() => localStorage.getItem("tasknest-theme")), "light");

      await page.locator(".settings-back").click();
      await page.locator("[data-testid=workspace-button]").click();
      await page.locator("[data-testid=workspace-chooser]").waitFor();
      await page.getByRole("button", { name: "Choose a folder…" }).click();
      await eventually(() => page.locator("[data-testid=workspace-button]").innerText(), (v) => v.includes("picked"), { what: "folder" });
      await eventually(
        () => agent.records().filter((r) => r.path === "/v1/workspaces/open").map((r) => r.body),
        (bodies) => bodies.length === 1,
        { what: "workspace opened" },
      );
      assert.deepEqual(agent.records().find((r) => r.path === "/v1/workspaces/open").body, {
        path: "/home/tester/projects/picked",
        create: false,
      });
      await auditView(page, "settings routes, theme before the first paint and the folder choice");
      noViolations(page);
    },
  },
  {
    name: "a welcome example opens as a PDF drawn by the lazily loaded viewer",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent);
      await page.locator("[data-testid=conversation]").waitFor();
      await page.locator(".nav-primary").click();
      await page.locator("[data-testid=welcome-examples]").waitFor();
      const download = page.locator(".example-download");
      assert.equal(await download.getAttribute("href"), "/brimly/examples/sales.csv");
      const csv = await page.evaluate(async () => (await fetch("/brimly/examples/sales.csv")).text());
      assert.equal(csv.split("\n")[0], "week,orders,revenue_usd");
      assert.equal(csv.trim().split("\n").length, 5);
      await page.locator("[data-example=sales-snapshot]").click();
      await page.locator("[data-testid=document-preview][data-state=shown]").waitFor({ timeout: 15_000 });
      const drawn = await page.evaluate(() => {
        const canvas = document.querySelector("canvas.pdf-page");
        const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, 40).data;
        let coloured = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 100) coloured++;
        return coloured;
      });
      assert.ok(drawn > 100, "the page's coloured band was drawn");
      await auditView(page, "a welcome example opens as a PDF drawn by the lazily loaded viewer");
      noViolations(page);
    },
  },
  {
    name: "overlay title bar from the address, platform attribute and the list refresh",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { desktop: false, search: "?overlay=26" });
      await page.locator("[data-testid=conversation]").waitFor();
      const root = await page.locator(".app-root").getAttribute("class");
      assert.match(root, /overlay-titlebar/);
      assert.match(root, /macos-26/);
      assert.equal(await page.locator(".sim-traffic-lights").count(), 1);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.platform), "linux");
      const guarded = await page.evaluate(() =>
        ["dragover", "drop"].map((type) => {
          const event = new Event(type, { cancelable: true, bubbles: true });
          document.body.dispatchEvent(event);
          return event.defaultPrevented;
        }),
      );
      assert.deepEqual(guarded, [true, true], "a stray drop never replaces the page");

      const listed = () => agent.records().filter((r) => r.path === "/v1/sessions").length;
      const before = listed();
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("helpmate:personas-changed")));
      await eventually(listed, (n) => n > before, { what: "refresh on personas-changed", timeout: 2000 });
      const afterEvent = listed();
      await eventually(listed, (n) => n > afterEvent, { what: "periodic refresh", timeout: 7000 });
      const paths = agent.records().map((r) => r.path);
      assert.ok(paths.includes("/v1/workspaces/recent") && paths.includes("/v1/machines") && paths.includes("/v1/cloud/machines"));
      await auditView(page, "overlay title bar from the address, platform attribute and the list refresh");
      noViolations(page);
    },
  },
  {
    name: "settings that say not onboarded open the onboarding",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_ONBOARDED: "0" });
      const page = await openPage(t.context, t.pageOrigin, agent);
      const dialog = page.locator("[data-testid=onboarding]");
      await dialog.waitFor();
      await auditView(page, "the onboarding dialog");
      await dialog.getByRole("button", { name: "Get started" }).click();
      await eventually(
        () => agent.records().filter((r) => r.path === "/v1/settings/onboarded").map((r) => r.body),
        (bodies) => bodies.length === 1 && bodies[0].value === true,
        { what: "onboarded written" },
      );
      assert.equal(await dialog.count(), 0);
      await auditView(page, "settings that say not onboarded open the onboarding");
      noViolations(page);
    },
  },
  ...flowTests,
];
