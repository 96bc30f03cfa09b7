// Reading the cloud's records into what the views show; fields the service leaves out fall back
// to the record's own id so that every row can still be named and changed.
import { isObject, listOf, text, type JsonObject } from "../../api/json";
import type { Machine } from "../../api/machines";

export interface Holder {
  id: string;
  name: string;
}

export interface CloudConnection {
  id: string;
  connector: string;
  title: string;
  scope: string;
  machineId: string;
  persona?: string;
  holders: Holder[];
}

export interface Subscription {
  source: string;
  title: string;
}

export interface Person {
  member: string;
  name: string;
}

export interface Configuration {
  name: string;
  repository: string;
  branch: string;
}

export const CONFIGURATION_FIELDS = ["repository", "branch"] as const;
export type ConfigurationField = (typeof CONFIGURATION_FIELDS)[number];

const nonEmpty = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

function readHolder(value: unknown): Holder[] {
  if (typeof value === "string" && value) return [{ id: value, name: value }];
  if (!isObject(value)) return [];
  const id = nonEmpty(value.id) ?? nonEmpty(value.machine_id);
  return id ? [{ id, name: nonEmpty(value.name) ?? nonEmpty(value.machine_id) ?? id }] : [];
}

export function readConnection(value: JsonObject): CloudConnection | null {
  const id = nonEmpty(value.id);
  if (!id) return null;
  const connection: CloudConnection = {
    id,
    connector: text(value.connector) ?? "",
    title: nonEmpty(value.title) ?? nonEmpty(value.name) ?? id,
    scope: text(value.scope) ?? "",
    machineId: text(value.machine_id) ?? "",
    holders: listOf(value, "holders").flatMap(readHolder),
  };
  const persona = nonEmpty(value.persona);
  if (persona) connection.persona = persona;
  return connection;
}

export function readSubscription(value: JsonObject): Subscription | null {
  const source = nonEmpty(value.source);
  return source ? { source, title: nonEmpty(value.title) ?? nonEmpty(value.name) ?? source } : null;
}

export function readPerson(value: JsonObject): Person | null {
  const member = nonEmpty(value.member);
  return member ? { member, name: text(value.name) ?? "" } : null;
}

export function readConfiguration(value: JsonObject): Configuration | null {
  const name = nonEmpty(value.name);
  return name ? { name, repository: text(value.repository) ?? "", branch: text(value.branch) ?? "" } : null;
}

/** Reads every record of a list that can be named; the others are left out. */
export function readAll<T>(values: JsonObject[], read: (value: JsonObject) => T | null): T[] {
  return values.flatMap((value) => {
    const record = read(value);
    return record ? [record] : [];
  });
}

/** The fields of a configuration the user changed, and only those. */
export function changedFields(original: Configuration, draft: Configuration): JsonObject {
  return Object.fromEntries(CONFIGURATION_FIELDS.filter((field) => draft[field] !== original[field]).map((field) => [field, draft[field]]));
}

/** Who holds what a configuration asked for, as the service named it; null when it named no one. */
export function heldByText(heldBy: unknown): string | null {
  if (typeof heldBy === "string") return heldBy || null;
  if (Array.isArray(heldBy)) {
    const names = heldBy.map(heldByText).filter((name): name is string => name !== null);
    return names.length ? names.join(", ") : null;
  }
  if (!isObject(heldBy)) return null;
  return nonEmpty(heldBy.name) ?? nonEmpty(heldBy.title) ?? nonEmpty(heldBy.email) ?? nonEmpty(heldBy.id) ?? nonEmpty(heldBy.machine_id) ?? null;
}

/** The cloud knows a machine by its own id, without the page's "cloud:" mark. */
export const cloudMachineId = (machine: Machine) => machine.id.replace(/^cloud:/, "");

/** Machines a connection can be delegated to: only those with a sealing key can open what it sends. */
export const delegateTargets = (machines: readonly Machine[]) => machines.filter((m) => !!m.seal_pubkey);
