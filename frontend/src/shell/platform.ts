export type Platform = "macos" | "windows" | "linux";

const PLATFORMS: readonly Platform[] = ["macos", "windows", "linux"];

export function platformFromUserAgent(userAgent: string): Platform {
  const ua = userAgent.toLowerCase();
  if (ua.includes("mac")) return "macos";
  if (ua.includes("win")) return "windows";
  return "linux";
}

export function derivePlatform(injected: unknown, userAgent: string): Platform {
  if (typeof injected === "string" && (PLATFORMS as readonly string[]).includes(injected)) {
    return injected as Platform;
  }
  return platformFromUserAgent(userAgent);
}

/** The major version is the decimal number before the first "."; anything unreadable is 0. */
export function osMajorVersion(text: unknown): number {
  if (typeof text !== "string") return 0;
  const head = text.split(".")[0] ?? "";
  if (!/^\d+$/.test(head.trim())) return 0;
  return Number.parseInt(head, 10);
}
