import type { TFunction } from "i18next";

/** The kinds of key or id from the agent server that the page shows by name. */
export type LabelFamily =
  | "boardState"
  | "workerStatus"
  | "teamTotal"
  | "modelSetting"
  | "routineStatus"
  | "auditKind"
  | "provider"
  | "sandboxRequirement";

/**
 * The name of an agent server's key or id in the current language; the value itself when
 * no name is known, so an unknown state still shows. Values are looked up as whole keys,
 * so a value with dots in it never reads a nested text.
 */
export function labelFor(t: TFunction, family: LabelFamily, value: string): string {
  const names: unknown = t(`labels.${family}`, { returnObjects: true });
  if (typeof names !== "object" || names === null || !Object.hasOwn(names, value)) return value;
  const name = (names as Record<string, unknown>)[value];
  return typeof name === "string" && name !== "" ? name : value;
}

const PROVIDER_PREFIX = "provider:";

/** A key profile's name: the provider's display name for "openai" or "provider:openai", else as stored. */
export function keyProfileName(t: TFunction, profile: string): string {
  const provider = profile.startsWith(PROVIDER_PREFIX) ? profile.slice(PROVIDER_PREFIX.length) : profile;
  const name = labelFor(t, "provider", provider);
  return name === provider ? profile : name;
}
