// Phone pairing: the connection code is drawn as a QR code that a phone can read.
import jsQR from "jsqr";
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { received, waitForRequest, withAgent } from "../received.mjs";

/** Reads the QR image's pixels in the page and decodes them here. */
async function decodeQr(page) {
  const { width, height, pixels } = await page.locator("[data-testid=pairing-qr]").evaluate(async (img) => {
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext("2d");
    context.drawImage(img, 0, 0);
    return { width: canvas.width, height: canvas.height, pixels: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data) };
  });
  assert.deepEqual([width, height], [232, 232]);
  return jsQR(Uint8ClampedArray.from(pixels), width, height)?.data ?? null;
}

export const tests = [
  {
    name: "phone pairing: the connection code for the chosen address decodes from its QR code",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const panel = page.locator("[data-testid=phone-pairing]");
      await panel.getByRole("radio", { name: "Wi-Fi" }).waitFor();
      assert.equal(await panel.getByRole("radio", { name: "Wi-Fi" }).getAttribute("aria-checked"), "true");
      await panel.getByRole("radio", { name: "Tailscale" }).click();
      await panel.locator("[data-testid=phone-address]").selectOption("http://atlas.tail3e1f.ts.net:8765");
      await panel.getByRole("button", { name: "Show connection code" }).click();
      await panel.locator("[data-testid=pairing-qr]").waitFor();
      await auditView(page, "phone pairing with a connection code");

      const asked = agent.records().filter((r) => r.path === "/v1/brimly/phone/pairing");
      assert.deepEqual(asked.map((r) => r.body), [{ url: "http://atlas.tail3e1f.ts.net:8765" }]);
      const decoded = await decodeQr(page);
      assert.match(decoded ?? "", /^http:\/\/atlas\.tail3e1f\.ts\.net:8765\/pair\?c=1-[0-9a-f]{12}$/);

      // The pending phone shows its number; allowing it reads the state again.
      const pending = panel.locator("[data-device-id=ph-new]");
      assert.match(await pending.innerText(), /482 917/);
      await pending.getByRole("button", { name: "Allow" }).click();
      await panel.locator("[data-device-id=ph-new][data-state=paired]").waitFor();
      const reads = agent.records().filter((r) => r.path === "/v1/brimly/phone");
      await eventually(() => agent.records().filter((r) => r.path === "/v1/brimly/phone").length, (n) => n > reads.length, { what: "state read again" });
      noViolations(page);
    },
  },
  {
    name: "phone pairing: an answer for an address no longer chosen is dropped, and a code asks for a new one once it expires",
    async run(t) {
      // The pairing answer comes late, so the user can change the network while it is on its way.
      const agent = await withAgent(t, { TASKHAND_FIXTURE_SLOW_PATHS: "/v1/brimly/phone/pairing=800" });
      await t.context.clock.install();
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const panel = page.locator("[data-testid=phone-pairing]");
      const qr = panel.locator("[data-testid=pairing-qr]");
      await panel.getByRole("radio", { name: "Wi-Fi" }).waitFor();
      await panel.getByRole("button", { name: "Show connection code" }).click();
      await panel.getByRole("radio", { name: "Tailscale" }).click();
      await waitForRequest(agent, "POST", "/v1/brimly/phone/pairing", "the late pairing answer");
      await page.waitForTimeout(300);
      assert.equal(await qr.count(), 0, "the code for the Wi-Fi address is not shown on Tailscale");

      await panel.getByRole("button", { name: "Show connection code" }).click();
      await qr.waitFor();
      const asked = received(agent, "POST", "/v1/brimly/phone/pairing").map((r) => r.body.url);
      assert.deepEqual(asked, ["http://192.168.1.24:8765", "http://100.101.7.9:8765"]);
      assert.match((await decodeQr(page)) ?? "", /^http:\/\/100\.101\.7\.9:8765\/pair\?c=2-/);

      // The fixture's codes last 120 s.
      await page.clock.fastForward(121_000);
      await panel.getByText("Code expired. Create a new one.").waitFor();
      assert.equal(await qr.count(), 0, "an expired code is no longer shown");
      await auditView(page, "phone pairing after the code expired");
      noViolations(page);
    },
  },
];
