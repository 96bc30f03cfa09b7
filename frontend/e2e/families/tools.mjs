// Browser test of the tools settings (web search) against the development agent server.
import { assert, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "tools: web search provider, keys saved and removed, fetching through the provider",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/tools", storage: FOLDED_NAV });
      const search = page.locator("[data-testid=web-search]");
      await search.getByRole("radio", { name: "DuckDuckGo" }).waitFor();
      assert.equal(await search.getByRole("radio", { name: "DuckDuckGo" }).isChecked(), true);
      await auditView(page, "tools settings");

      const brave = search.locator("[data-provider=brave]");
      await brave.getByRole("radio").click();
      await search.getByText("Brave Search needs an API key first").waitFor();
      await brave.getByLabel("Brave Search API key").fill("bsk-test-123");
      await brave.getByRole("button", { name: "Save key" }).click();
      const put = await waitForRequest(agent, "PUT", "/v1/web-search/keys/brave");
      assert.deepEqual(put.body, { api_key: "<redacted>" }, "a key goes in the body");
      await brave.getByText("An API key is saved.").waitFor();
      assert.equal(await brave.getByLabel("Brave Search API key").inputValue(), "", "the typed key is cleared");
      await brave.getByRole("radio").click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/web-search")).body, { provider: "brave" });

      const tavily = search.locator("[data-provider=tavily]");
      await tavily.getByRole("button", { name: "Remove key" }).click();
      await waitForRequest(agent, "DELETE", "/v1/web-search/keys/tavily");
      await tavily.getByText("No API key yet.").waitFor();

      await page.getByTestId("fetch-via-provider").click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/web-search/fetch-via-provider")).body, { enabled: true });
      await auditView(page, "tools settings after changes");
      noViolations(page);
    },
  },
];
