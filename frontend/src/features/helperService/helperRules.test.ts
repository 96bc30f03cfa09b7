import { describe, expect, it } from "vitest";
import { readCredentials, readDiscovered, readHelperState } from "./helperRules";

describe("helper service rules", () => {
  it("reads the state, counting an unnamed install as present", () => {
    expect(readHelperState({ attached: true, url: "http://10.0.0.5:8642", address: "" })).toEqual({
      installed: true,
      attached: true,
      running: false,
      url: "http://10.0.0.5:8642",
      address: undefined,
      error: undefined,
    });
    expect(readHelperState({ installed: false }).installed).toBe(false);
  });

  it("collects discovered addresses once each, in text or object form", () => {
    expect(readDiscovered({ urls: ["http://a:1", "http://a:1"], found: [{ url: "http://b:2" }, { name: "no url" }, 3] })).toEqual(["http://a:1", "http://b:2"]);
    expect(readDiscovered({})).toEqual([]);
  });

  it("hides secret credentials and drops what is not text", () => {
    expect(readCredentials({ ok: true, username: "hermes", password: "s3cret", api_key: "k", port: 8642, note: "" })).toEqual([
      { name: "username", value: "hermes", secret: false },
      { name: "password", value: "s3cret", secret: true },
      { name: "api_key", value: "k", secret: true },
    ]);
  });
});
