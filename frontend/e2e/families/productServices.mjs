// The agent server's product services in the page: model library and hub, online models, the
// connection and helper-service tools pages, account deletion and HTML previews.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connected } from "../conversation.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { FOLDED_NAV, received, seenEvents, waitForRequest, watchEvents, withAgent } from "../received.mjs";

const SIGN_IN_ANSWERS = { ...DEFAULT_ANSWERS, account_authenticate: { ok: true, code: "fixture-code" } };

async function signedInAccount(t, env) {
  const agent = await withAgent(t, env);
  const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/account", storage: FOLDED_NAV, answers: SIGN_IN_ANSWERS });
  const account = page.locator("[data-testid=account]");
  await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "false", { what: "status read" });
  await account.getByRole("button", { name: "Sign in", exact: true }).click();
  await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "true", { what: "signed in", timeout: 10_000 });
  return { agent, page, deletion: page.locator("[data-testid=account-deletion]") };
}

async function askForDeletion(deletion, page) {
  await deletion.getByRole("button", { name: "Delete account…" }).click();
  if (page) {
    // The audit cannot judge a label drawn in its own background colour, so this looks for itself.
    const [color, background] = await deletion
      .getByRole("button", { name: "Delete account", exact: true })
      .evaluate((button) => [getComputedStyle(button).color, getComputedStyle(button).backgroundColor]);
    assert.notEqual(color, background, "the confirming button's label can be seen");
    await auditView(page, "the deletion's confirmation");
  }
  await deletion.getByRole("group", { name: "Delete your Brimly account? This cannot be undone." }).getByRole("button", { name: "Delete account", exact: true }).click();
}

export const tests = [
  {
    name: "product services: library models act by their status, and a hub file downloads into the library",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/models", storage: FOLDED_NAV });
      const library = page.locator("[data-testid=model-library]");
      await library.locator("[data-model-id='qwen3:8b'][data-status=active]").waitFor();
      await auditView(page, "the model library");
      assert.equal(await library.locator("[data-model-id='qwen3:8b'] button").count(), 0, "the model in use offers no action");

      const cases = [
        ["Download Llama 3.2 3B", "/v1/brimly/models/llama3.2%3A3b/download"],
        ["Resume Gemma 3 4B", "/v1/brimly/models/gemma3%3A4b/download"],
        ["Use Phi-4 mini", "/v1/brimly/models/phi4-mini/activate"],
      ];
      for (const [button, path] of cases) {
        await library.getByRole("button", { name: button }).click();
        assert.deepEqual((await waitForRequest(agent, "POST", path)).body, {}, button);
      }
      await library.locator("[data-model-id='phi4-mini'][data-status=active]").waitFor();
      // A running download is followed until it is done.
      await library.locator("[data-model-id='llama3.2:3b'][data-status=ready]").waitFor({ timeout: 10_000 });

      const hub = page.locator("[data-testid=hub-search]");
      await hub.getByLabel("Search the model hub").fill("qwen");
      await hub.getByLabel("Search the model hub").press("Enter");
      assert.deepEqual((await waitForRequest(agent, "GET", "/v1/brimly/models/hub/search")).query, { q: "qwen" });
      await hub.getByRole("button", { name: "Files of Qwen/Qwen3-8B-GGUF" }).click();
      assert.deepEqual((await waitForRequest(agent, "GET", "/v1/brimly/models/hub/files")).query, { repo: "Qwen/Qwen3-8B-GGUF" });
      await hub.getByText("5.03 GB").waitFor();
      await auditView(page, "the hub search with a repository's files");
      await hub.getByRole("button", { name: "Download Qwen3-8B-Q4_K_M.gguf" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/brimly/models/hub/download")).body, { repo: "Qwen/Qwen3-8B-GGUF", filename: "Qwen3-8B-Q4_K_M.gguf" });
      await library.locator("[data-model-id='Qwen/Qwen3-8B-GGUF/Qwen3-8B-Q4_K_M.gguf']").waitFor();

      await hub.getByLabel("Search the model hub").fill("nothing-like-this");
      await hub.getByRole("button", { name: "Search", exact: true }).click();
      await hub.getByText("Nothing found.").waitFor();
      noViolations(page);
    },
  },
  {
    name: "product services: an online model is chosen; a 401 leads to sign-in and a listed code shows its text",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/models", storage: FOLDED_NAV });
      const online = page.locator("[data-testid=online-models]");
      await online.locator("[data-model-id='gpt-5.1']").waitFor();
      assert.equal(await online.getByRole("button", { name: "Use grok-4" }).isDisabled(), true);
      await online.getByText("Not offered in your region.").waitFor();
      await online.getByRole("button", { name: "Use claude-sonnet-4.5" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/brimly/account/model")).body, { model: "claude-sonnet-4.5" });
      await online.locator("[data-model-id='claude-sonnet-4.5']").getByText("In use").waitFor();
      await auditView(page, "the online models");

      const failures = [
        ["signin", "Sign in to use online models."],
        ["busy", "The online service is busy. Try again shortly."],
      ];
      for (const [mode, message] of failures) {
        const failing = await withAgent(t, { TASKHAND_FIXTURE_ONLINE: mode });
        const other = await openPage(t.context, t.pageOrigin, failing, { hash: "#/settings/models", storage: FOLDED_NAV });
        await other.locator("[data-testid=online-models]").getByRole("alert").getByText(message).waitFor();
        if (mode === "signin") {
          await auditView(other, "the online models asking for a sign-in");
          await other.getByRole("button", { name: "Go to Account" }).click();
          await other.locator("[data-testid=account]").waitFor();
          assert.equal(new URL(other.url()).hash, "#/settings/account");
        }
        noViolations(other);
      }
      noViolations(page);
    },
  },
  {
    name: "product services: the connection starts with its page's mode, address and folder; the helper service attaches",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/tools/opencode", storage: FOLDED_NAV });
      const connection = page.locator("[data-testid=connection][data-mode=opencode]");
      await connection.locator("xpath=self::*[@data-phase='not-installed']").waitFor();
      await auditView(page, "the OpenCode page before installing");
      await connection.getByRole("button", { name: "Install" }).click();
      await waitForRequest(agent, "POST", "/v1/brimly/connections/install");
      await connection.getByLabel("Address").fill(" 127.0.0.1:4096 ");
      await connection.getByRole("button", { name: "Choose…" }).click();
      await eventually(() => connection.getByLabel("Folder").inputValue(), (v) => v === "/home/tester/projects/picked", { what: "the chosen folder" });
      await connection.getByLabel("Folder").press("Enter");
      const start = await waitForRequest(agent, "POST", "/v1/brimly/connections/start");
      assert.deepEqual(start.body, { mode: "opencode", address: "127.0.0.1:4096", directory: "/home/tester/projects/picked" });
      await page.locator("[data-testid=connection][data-phase=running]").getByText("127.0.0.1:4096").waitFor();
      await auditView(page, "the running OpenCode page");

      await page.locator(".tools .settings-back").click();
      await page.locator("[data-testid=tools][data-page=menu]").getByRole("button", { name: "Worker" }).click();
      const worker = page.locator("[data-testid=connection][data-mode=worker][data-phase=other-mode]");
      await worker.getByText("Running for OpenCode").waitFor();
      await worker.getByRole("button", { name: "Stop" }).click();
      await waitForRequest(agent, "POST", "/v1/brimly/connections/stop");
      await page.locator("[data-testid=connection][data-mode=worker][data-phase=stopped]").waitFor();

      await page.locator(".tools .settings-back").click();
      await page.locator("[data-testid=tools][data-page=menu]").getByRole("button", { name: "Hermes" }).click();
      const helper = page.locator("[data-testid=helper-service]");
      await helper.getByRole("button", { name: "Search", exact: true }).click();
      await helper.getByRole("button", { name: "Attach to http://192.168.1.40:8642" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/brimly/hermes/attach")).body, { url: "http://192.168.1.40:8642" });
      await page.locator("[data-testid=helper-service][data-connected=true]").waitFor();
      await helper.getByRole("button", { name: "Get credentials" }).click();
      const password = helper.getByLabel("password", { exact: true });
      await password.waitFor();
      assert.equal(await password.getAttribute("type"), "password", "a secret stays hidden until asked for");
      await helper.getByRole("button", { name: "Show password" }).click();
      assert.equal(await password.getAttribute("type"), "text");
      await auditView(page, "the attached helper service");
      await helper.getByRole("button", { name: "Stop" }).click();
      await page.locator("[data-testid=helper-service][data-connected=false]").waitFor();
      await helper.getByLabel("Address to start on").fill("0.0.0.0:8642");
      await helper.getByRole("button", { name: "Start on this computer" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/brimly/hermes/start")).body, { address: "0.0.0.0:8642" });
      await page.locator("[data-testid=helper-service][data-connected=true]").getByText("Running on this computer").waitFor();
      noViolations(page);
    },
  },
  {
    name: "product services: account deletion names the account, shows the Apple code, and reports the pending request",
    async run(t) {
      const apple = await signedInAccount(t, { TASKHAND_FIXTURE_DELETION: "apple" });
      await apple.deletion.locator("xpath=self::*[@data-status='none']").waitFor();
      await auditView(apple.page, "the account with its deletion row");
      await askForDeletion(apple.deletion, apple.page);
      await apple.deletion.getByRole("alert").getByText("Sign in with Apple again to confirm it's you, then try again.").waitFor();
      assert.deepEqual((await waitForRequest(apple.agent, "POST", "/v1/brimly/account/deletion")).body, { confirm: true, expected_account_id: "acct-fixture-1" });
      noViolations(apple.page);

      const { agent, page, deletion } = await signedInAccount(t);
      await deletion.locator("xpath=self::*[@data-status='none']").waitFor();
      await watchEvents(page, ["helpmate:cloud-changed"]);
      await askForDeletion(deletion);
      await page.locator("[data-testid=account-deletion][data-status=pending]").getByText("Account deletion requested").waitFor();
      await deletion.getByText(/Your account will be deleted by \w+ \d+, \d{4}\./).waitFor();
      assert.equal((await seenEvents(page))["helpmate:cloud-changed"], 1);
      assert.equal(received(agent, "POST", "/v1/brimly/account/deletion").length, 1);
      await auditView(page, "the account with a pending deletion");
      noViolations(page);
    },
  },
  {
    name: "product services: an HTML file shows its preview at the checked address, and a bad address is refused",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav" });
      await connected(page);
      const rail = page.locator("[data-testid=session-rail]");
      await rail.locator("[role=tab][data-pane=artifacts]").click();
      await rail.getByRole("button", { name: "menu-demo.html", exact: true }).click();
      await rail.getByRole("button", { name: "Show preview" }).click();
      const frame = rail.locator("[data-testid=html-preview]");
      await frame.waitFor();
      const sent = await waitForRequest(agent, "POST", "/v1/brimly/previews");
      assert.deepEqual(sent.body, { html: "<!doctype html><title>Menu demo</title><h1>Menu demo</h1>" });
      assert.match(await frame.getAttribute("src"), new RegExp(`^${agent.http}/_tessaro_preview/[A-Za-z0-9_-]{43}$`));
      await rail.frameLocator("[data-testid=html-preview]").getByRole("heading", { name: "Menu demo" }).waitFor();
      await auditView(page, "an HTML preview");

      await rail.getByRole("button", { name: "Back" }).click();
      await rail.getByRole("button", { name: "bad-address.html", exact: true }).click();
      await rail.getByRole("button", { name: "Show preview" }).click();
      await rail.getByRole("alert").getByText("Invalid preview address").waitFor();
      assert.equal(await rail.locator("[data-testid=html-preview]").count(), 0);
      noViolations(page);
    },
  },
  {
    name: "product services: the tools pages and the models section read right to left in Arabic",
    async run(t) {
      const agent = await withAgent(t);
      const storage = { ...FOLDED_NAV, "taskhand.lang": "ar" };
      const views = [
        ["#/tools/dsh", "[data-testid=connection][data-phase=not-installed]", "the shell page in Arabic"],
        ["#/tools/hermes", "[data-testid=helper-service][data-connected=false]", "the helper service in Arabic"],
        ["#/settings/models", "[data-testid=online-models] [data-model-id='gpt-5.1']", "the models section in Arabic"],
      ];
      for (const [hash, ready, what] of views) {
        const page = await openPage(t.context, t.pageOrigin, agent, { hash, storage });
        await page.locator(ready).waitFor();
        assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl", what);
        await auditView(page, what);
        noViolations(page);
        await page.close();
      }
    },
  },
];
