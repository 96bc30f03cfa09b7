// Moving between sessions and starting new ones: nothing of one session may leak into the next,
// and a first message is never lost.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { connected, openSession, rail } from "../conversation.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { received, withAgent } from "../received.mjs";

const sessionSockets = (agent, pattern) => agent.records().filter((r) => r.event === "ws" && pattern.test(r.path));
const composer = (page) => page.locator("[data-testid=composer-input]");

export const tests = [
  {
    name: "a session without a workspace opens its socket without the previous session's workspace",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav");
      await page.locator("button[data-session-id=s_weekly_brief]").click();
      const [socket] = await eventually(() => sessionSockets(agent, /\/session\/s_weekly_brief$/), (list) => list.length > 0, { what: "socket" });
      assert.equal(socket.query.workspace, "");
      await connected(page);
      assert.equal(await page.locator("[data-testid=workspace-button]").innerText(), "No workspace");
      await auditView(page, "a session without a workspace");
      noViolations(page);
    },
  },
  {
    name: "an open board card closes when the user switches to another session",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await rail(page).locator("[data-item-id=T-2]").click();
      await rail(page).locator("[data-testid=board-item-detail]").waitFor();
      await page.locator("button[data-session-id=r_render_farm]").click();
      await eventually(() => page.locator("[data-testid=conversation]").getAttribute("data-session-id"), (id) => id === "r_render_farm", { what: "switched" });
      await rail(page).locator("[data-testid=board-item-detail]").waitFor({ state: "detached" });
      await page.locator("button[data-session-id=s_site_nav]").click();
      await rail(page).locator("[data-item-id=T-2]").waitFor();
      assert.equal(await rail(page).locator("[data-testid=board-item-detail]").count(), 0);
      await auditView(page, "the board after switching back");
      noViolations(page);
    },
  },
  {
    name: "the session's model settings save sends the settings only",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav");
      await rail(page).locator("[role=tab][data-pane=settings]").click();
      const temperature = rail(page).getByRole("spinbutton", { name: "temperature" });
      await temperature.fill("0.2");
      await rail(page).getByRole("button", { name: "Save" }).first().click();
      await rail(page).getByRole("status").getByText("Saved").waitFor();
      const [sent] = received(agent, "POST", "/v1/sessions/s_site_nav/model-settings");
      assert.deepEqual(sent.body, { temperature: 0.2, context_size: 32768, thinking: true });
      await auditView(page, "the session settings pane");
      noViolations(page);
    },
  },
  {
    name: "in cloud mode a first message waits for a machine, then starts the conversation on it",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_CLOUD: "1" });
      const page = await openPage(t.context, t.pageOrigin, agent);
      await page.getByRole("button", { name: "New session" }).click();
      await composer(page).fill("Check the render queue length");
      await page.keyboard.press("Enter");
      await page.getByText("Choose a machine first; your message is kept.").waitFor();
      assert.equal(await composer(page).inputValue(), "Check the render queue length");
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-testid")), "machine-select");
      await auditView(page, "the composer asking for a machine");

      await page.locator("[data-testid=machine-select]").selectOption("m-atlas");
      await composer(page).focus();
      await page.keyboard.press("Enter");
      await page.locator("[data-testid=user-message]", { hasText: "Check the render queue length" }).waitFor();
      await connected(page);
      const [socket] = sessionSockets(agent, /^\/ws\/machines\/m-atlas\/p\/ws\/session\/s_/);
      assert.ok(socket, "the socket opened on the chosen machine");
      const sent = await eventually(
        () => agent.records().filter((r) => r.event === "ws-message" && r.message.type === "user_message"),
        (list) => list.length === 1,
        { what: "first message sent" },
      );
      assert.equal(sent[0].message.text, "Check the render queue length");
      assert.equal(await composer(page).inputValue(), "");
      noViolations(page);
    },
  },
  {
    name: "choosing an agent kind goes back to its last session, or starts one in a workspace when the kind needs it",
    async run(t) {
      const agent = await withAgent(t);
      const storage = { "helpmate:last-session-by-agent:v1": JSON.stringify({ researcher: "s_trip" }) };
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_weekly_brief", storage });
      await connected(page);
      const kinds = await page.locator("[data-testid=agent-select] option").allInnerTexts();
      assert.deepEqual(kinds, ["Helpmate", "Chat", "Code", "Researcher", "Site builder"]);
      await auditView(page, "the composer with the agent chooser");

      await page.locator("[data-testid=agent-select]").selectOption("researcher");
      await eventually(() => page.locator("[data-testid=conversation]").getAttribute("data-session-id"), (id) => id === "s_trip", { what: "last researcher session" });
      assert.equal(await page.evaluate(() => location.hash), "#/s/s_trip");

      await page.locator("[data-testid=agent-select]").selectOption("site-builder");
      await eventually(() => page.locator("[data-testid=conversation]").getAttribute("data-session-id"), (id) => id === "", { what: "new conversation" });
      assert.equal(await page.locator("[data-testid=workspace-button]").innerText(), "brimly-site");
      await composer(page).fill("Add a contact page");
      await page.keyboard.press("Enter");
      await page.locator("[data-testid=user-message]", { hasText: "Add a contact page" }).waitFor();
      const socket = sessionSockets(agent, /^\/ws\/session\/s_/).at(-1);
      assert.equal(socket.query.agent, "site-builder");
      assert.match(socket.query.workspace, /\/projects\/brimly-site$/);
      const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("helpmate:last-session-by-agent:v1")));
      assert.equal(stored["site-builder"], socket.path.split("/").at(-1));
      noViolations(page);
    },
  },
  {
    name: "a remote session's workspace chooser lists and opens that machine's folders; a refused folder is not taken",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/r_render_farm", answers: { ...DEFAULT_ANSWERS, pick_folder: "/srv/locked" } });
      await connected(page);
      await page.locator("[data-testid=workspace-button]").click();
      const chooser = page.locator("[data-testid=workspace-chooser]");
      await chooser.getByRole("button", { name: "/srv/render" }).waitFor();
      assert.ok(received(agent, "GET", "/v1/machines/m-atlas/p/v1/workspaces/recent").length > 0, "recent folders read from the machine");
      await chooser.getByRole("button", { name: "Choose a folder…" }).click();
      await chooser.getByRole("alert").getByText("That folder can't be opened.").waitFor();
      assert.equal(await page.locator("[data-testid=workspace-button]").innerText(), "render");
      await auditView(page, "the workspace chooser with a refusal");
      await chooser.getByRole("button", { name: "/srv/render" }).click();
      await chooser.waitFor({ state: "detached" });
      const opened = received(agent, "POST", "/v1/machines/m-atlas/p/v1/workspaces/open").map((r) => r.body.path);
      assert.deepEqual(opened, ["/srv/locked", "/srv/render"]);
      noViolations(page);
    },
  },
];
