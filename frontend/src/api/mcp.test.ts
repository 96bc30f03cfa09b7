import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { addMcpServer, deleteMcpServer, getMcpTools, getMcpTrust, removeMcpTrust, revealMcpConfig, runMcpAction, updateMcpServer } from "./mcp";

afterEach(stopRecordingFetch);

const B = `${TEST_BASE}/v1/mcp`;

describe("tool server requests", () => {
  it.each([
    ["add", () => addMcpServer("files", { command: "x" }), "POST", B, { name: "files", config: { command: "x" } }],
    ["change, name encoded", () => updateMcpServer("my files", { config: {} }), "PATCH", `${B}/my%20files`, { config: {} }],
    ["delete", () => deleteMcpServer("files"), "DELETE", `${B}/files`, undefined],
    ["tools", () => getMcpTools("files"), "GET", `${B}/files/tools`, undefined],
    ["trust", () => getMcpTrust("files"), "GET", `${B}/files/trust`, undefined],
    ["a trust entry removed", () => removeMcpTrust("files", "t/1"), "DELETE", `${B}/files/trust/t%2F1`, undefined],
    ["trust converted, no body", () => runMcpAction("files", "trust/convert"), "POST", `${B}/files/trust/convert`, undefined],
    ["connect, no body", () => runMcpAction("files", "connect"), "POST", `${B}/files/connect`, undefined],
    ["sign out, no body", () => runMcpAction("files", "signout"), "POST", `${B}/files/signout`, undefined],
    ["reveal the file, no body", () => revealMcpConfig(), "POST", `${B}/config/reveal`, undefined],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent).toEqual([{ url, method, body, contentType: body === undefined ? null : "application/json" }]);
  });
});
