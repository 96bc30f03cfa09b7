// Browser test of the tool servers (MCP) in the tools settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, received, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "mcp: add (configuration checked as JSON first), change, tools, trust, connect, sign out, reveal and delete",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/tools", storage: FOLDED_NAV });
      const group = page.locator("[data-testid=mcp]");
      await group.locator("[data-mcp-server=files]").waitFor();
      await auditView(page, "tool servers");

      const add = group.locator("[data-testid=mcp-add]");
      await add.getByLabel("Server name").fill("git");
      await add.getByLabel("Configuration (JSON)").fill('{"command": "git-mcp",}');
      await add.getByRole("button", { name: "Add server" }).click();
      await add.getByText(/^The configuration is not valid JSON: /).waitFor();
      await add.getByLabel("Configuration (JSON)").fill("[1, 2]");
      await add.getByRole("button", { name: "Add server" }).click();
      await add.getByText("The configuration must be a JSON object", { exact: false }).waitFor();
      assert.equal(received(agent, "POST", "/v1/mcp").length, 0, "nothing invalid is sent");
      await add.getByLabel("Configuration (JSON)").fill('{"command": "git-mcp"}');
      await add.getByRole("button", { name: "Add server" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/mcp")).body, { name: "git", config: { command: "git-mcp" } });
      const git = group.locator("[data-mcp-server=git]");
      await git.waitFor();

      await git.getByRole("button", { name: "Edit" }).click();
      await git.getByLabel("Configuration (JSON)").fill('{"command": "git-mcp", "args": ["--read-only"]}');
      await git.getByRole("button", { name: "Save" }).click();
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/mcp/git")).body, { config: { command: "git-mcp", args: ["--read-only"] } });
      await git.getByRole("button", { name: "Connect" }).click();
      const connect = await waitForRequest(agent, "POST", "/v1/mcp/git/connect");
      assert.equal(connect.body, null);
      await git.getByText("Connected").waitFor();

      const files = group.locator("[data-mcp-server=files]");
      await files.getByRole("button", { name: "Tools" }).click();
      await files.getByText("list_directory").waitFor();
      await files.getByRole("button", { name: "Trust" }).click();
      await auditView(page, "tool server trust");
      await files.getByRole("button", { name: "Remove trust in read_file" }).click();
      await waitForRequest(agent, "DELETE", "/v1/mcp/files/trust/t1");
      await files.getByText("No tools of this server are trusted yet.").waitFor();
      await files.getByRole("button", { name: "Convert trust entries" }).click();
      await waitForRequest(agent, "POST", "/v1/mcp/files/trust/convert");
      await files.getByText("files/*").waitFor();

      await group.locator("[data-mcp-server=linear]").getByRole("button", { name: "Sign out" }).click();
      await waitForRequest(agent, "POST", "/v1/mcp/linear/signout");
      await group.getByRole("button", { name: "Show the configuration file" }).click();
      await waitForRequest(agent, "POST", "/v1/mcp/config/reveal");

      await git.getByRole("button", { name: "Delete" }).click();
      await git.getByRole("group").getByRole("button", { name: "Delete" }).click();
      await waitForRequest(agent, "DELETE", "/v1/mcp/git");
      await eventually(() => git.count(), (n) => n === 0, { what: "server removed" });
      noViolations(page);
    },
  },
];
