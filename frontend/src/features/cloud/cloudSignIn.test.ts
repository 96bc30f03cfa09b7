import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { recordFetch, stopRecordingFetch } from "../../test/recordFetch";

const sdk = vi.hoisted(() => ({
  handleRedirectCallback: vi.fn(),
  getTokenSilently: vi.fn(),
  loginWithRedirect: vi.fn(),
}));
vi.mock("@auth0/auth0-spa-js", () => ({ createAuth0Client: async () => sdk }));

const { addressAfterRedirect, approvalToKeep, cloudSignIn } = await import("./cloudSignIn");

const CAPABILITIES = { mode: "cloud", auth: { kind: "auth0", domain: "auth.example", client_id: "cid", audience: "api" } };
const APPROVE = "#/approve/K7QX-22MD";

beforeEach(() => {
  recordFetch([{ body: CAPABILITIES }, { body: { org_id: "org-1", orgs: [{ id: "org-1" }] } }]);
});
afterEach(() => {
  stopRecordingFetch();
  vi.clearAllMocks();
  window.history.replaceState(null, "", "/");
  delete window.__HELPMATE_API_TOKEN__;
});

describe("a device approval across the cloud sign-in", () => {
  it("is handed to the sign-in redirect, and only an approval is", async () => {
    expect(approvalToKeep(APPROVE)).toEqual({ approve: APPROVE });
    expect(approvalToKeep("#/settings/account")).toEqual({});
    window.history.replaceState(null, "", `/${APPROVE}`);
    sdk.getTokenSilently.mockRejectedValue(new Error("login_required"));
    void cloudSignIn();
    await vi.waitFor(() => expect(sdk.loginWithRedirect).toHaveBeenCalledWith({ appState: { approve: APPROVE } }));
  });

  it("comes back as the address's hash after the redirect", async () => {
    window.history.replaceState(null, "", "/?code=c0de&state=st4te");
    sdk.handleRedirectCallback.mockResolvedValue({ appState: { approve: APPROVE } });
    sdk.getTokenSilently.mockResolvedValue("token-1");
    await cloudSignIn();
    expect(`${window.location.pathname}${window.location.search}${window.location.hash}`).toBe(`/${APPROVE}`);
  });

  it.each([
    ["another route", { approve: "#/settings/account" }, "/"],
    ["a malformed code", { approve: "#/approve/../x" }, "/"],
    ["nothing kept", undefined, "/"],
    ["an approval", { approve: APPROVE }, `/${APPROVE}`],
  ])("%s", (_, kept, address) => {
    expect(addressAfterRedirect("/", kept)).toBe(address);
  });
});
