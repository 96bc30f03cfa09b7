// Cloud records (connections, people, subscriptions, GitHub configurations) and keys sent sealed to a machine.
import { createHash } from "node:crypto";
import { assert, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { openedByMachine, received, withAgent } from "../received.mjs";

const sha256 = (text) => createHash("sha256").update(text).digest("hex");

export const tests = [
  {
    name: "cloud records: a key typed for a machine leaves the page sealed and the machine opens it",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const keys = page.locator("[data-testid=secrets-m-atlas]");
      await keys.locator("[data-secret=openai]").waitFor();
      const value = "gsk_live_value_5521";
      const form = keys.locator("[data-testid=sealed-copy]");
      await form.getByLabel("Key profile").fill("provider:groq");
      await form.getByLabel("Key", { exact: true }).fill(value);
      await form.getByLabel("Key", { exact: true }).press("Enter");
      await keys.locator('[data-secret="provider:groq"]').waitFor();
      assert.equal(await form.getByLabel("Key", { exact: true }).inputValue(), "", "the typed key leaves the form once sent");

      const sent = received(agent, "POST", "/v1/machines/m-atlas/secrets");
      assert.equal(sent.length, 1);
      assert.deepEqual(sent[0].body.profiles, ["provider:groq"]);
      assert.deepEqual(sent[0].body.hashes, { "provider:groq": sha256(JSON.stringify(value)) });
      assert.ok(!JSON.stringify(agent.records()).includes(value), "the key never travels in the clear");
      const opened = await openedByMachine(agent);
      assert.deepEqual(opened.map((o) => [o.machine, o.payload]), [["m-atlas", { profiles: { "provider:groq": value } }]]);
      await auditView(page, "a machine's keys after a sealed copy");
      noViolations(page);
    },
  },
];
