import { describe, expect, it } from "vitest";
import { addressKind, countdownText, initialNetwork, secondsLeft } from "./phoneRules";

describe("phone addresses", () => {
  it.each([
    ["http://192.168.1.24:8765", "wifi"],
    ["http://100.64.0.1:8765", "tailscale"],
    ["http://100.127.255.254:8765", "tailscale"],
    ["http://100.63.0.1:8765", "wifi"],
    ["http://100.128.0.1:8765", "wifi"],
    ["http://10.100.64.1:8765", "wifi"],
    ["http://atlas.tail3e1f.ts.net:8765", "tailscale"],
    ["http://ATLAS.TAIL3E1F.TS.NET.:8765", "tailscale"],
    ["http://ts.net.example.com", "wifi"],
  ])("%s is %s", (address, kind) => {
    expect(addressKind(address)).toBe(kind);
  });

  it.each([
    [["http://100.101.7.9:1", "http://192.168.1.2:1"], "wifi"],
    [["http://100.101.7.9:1"], "tailscale"],
    [[], null],
  ])("%j starts on %s", (addresses, network) => {
    expect(initialNetwork(addresses)).toBe(network);
  });

  it("counts down to the expiry and stops at zero", () => {
    expect(secondsLeft(1000, 880_500)).toBe(120);
    expect(secondsLeft(1000, 1_000_000)).toBe(0);
    expect(secondsLeft(1000, 2_000_000)).toBe(0);
    expect(countdownText(125)).toBe("2:05");
  });
});
