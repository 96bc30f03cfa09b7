// Browser test of the skills settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connected } from "../conversation.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "skills settings: create, describe, reveal, upload and delete through the agent server",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/skills", storage: FOLDED_NAV });
      const list = page.locator("[data-testid=skills]");
      await list.locator("[data-skill=weekly-brief]").waitFor();
      await auditView(page, "skills settings");

      await list.getByRole("button", { name: "New skill" }).click();
      const editor = page.locator("[data-testid=skill-editor]");
      await editor.getByLabel("Name (lower-case letters, digits and dashes)").fill("meeting-notes");
      await editor.getByLabel("Description").fill("Turns a transcript into notes.");
      await auditView(page, "new skill form");
      await editor.getByRole("button", { name: "Save" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/skills")).body, {
        name: "meeting-notes",
        description: "Turns a transcript into notes.",
        instructions: "",
      });
      const notes = list.locator("[data-skill=meeting-notes]");
      await notes.waitFor();

      await notes.getByRole("button", { name: "Edit meeting-notes" }).click();
      await notes.getByLabel("Description").fill("Notes with action items.");
      await notes.getByRole("button", { name: "Save" }).click();
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/skills/meeting-notes")).body, { description: "Notes with action items." });
      await notes.getByText("Notes with action items.").waitFor();
      await notes.getByRole("button", { name: "Show folder" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/skills/meeting-notes/reveal")).body, {});

      await list.getByLabel("Install uploads for").selectOption("workspace");
      await page.getByTestId("skill-package").setInputFiles({ name: "Translate.zip", mimeType: "application/zip", buffer: Buffer.from("PK fake") });
      const upload = await waitForRequest(agent, "POST", "/v1/skills/upload");
      assert.equal(upload.body.filename, "Translate.zip");
      const confirm = await waitForRequest(agent, "POST", "/v1/skills/upload/confirm");
      assert.equal(confirm.body.scope, "workspace");
      await list.locator("[data-skill=translate]").waitFor();

      await notes.getByRole("button", { name: "Delete" }).click();
      await notes.getByRole("group").getByRole("button", { name: "Delete" }).click();
      await waitForRequest(agent, "DELETE", "/v1/skills/meeting-notes");
      await eventually(() => notes.count(), (n) => n === 0, { what: "skill removed" });
      noViolations(page);
    },
  },
  {
    name: "skills settings: an upload for this workspace is confirmed with the workspace the user works in",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav", storage: FOLDED_NAV });
      await connected(page);
      await page.keyboard.press("Control+,");
      await page.locator(".settings-nav").getByRole("button", { name: "Skills" }).click();
      const list = page.locator("[data-testid=skills]");
      await list.getByLabel("Install uploads for").selectOption("workspace");
      await page.getByTestId("skill-package").setInputFiles({ name: "Translate.zip", mimeType: "application/zip", buffer: Buffer.from("PK fake") });
      const confirm = await waitForRequest(agent, "POST", "/v1/skills/upload/confirm");
      assert.equal(confirm.body.scope, "workspace");
      assert.match(confirm.body.workspace, /\/projects\/brimly-site$/);
      await auditView(page, "skills settings after an upload");
      noViolations(page);
    },
  },
];
