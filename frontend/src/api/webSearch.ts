import { apiBase, pathParam } from "./addresses";
import { isObject, listOf, text, type JsonObject } from "./json";
import { request, statusCheckedRequest } from "./request";

export interface SearchProvider {
  id: string;
  name: string;
  needs_key: boolean;
  key_set: boolean;
  key_url?: string;
}

export interface WebSearchSettings {
  provider: string | null;
  providers: SearchProvider[];
  fetch_via_provider: boolean;
}

function readProvider(value: unknown): SearchProvider[] {
  if (!isObject(value)) return [];
  const id = text(value.id);
  if (!id) return [];
  return [{ id, name: text(value.name) ?? id, needs_key: value.needs_key === true, key_set: value.key_set === true, key_url: text(value.key_url) }];
}

export function readWebSearch(body: JsonObject): WebSearchSettings {
  return {
    provider: text(body.provider) ?? null,
    providers: listOf(body, "providers").flatMap(readProvider),
    fetch_via_provider: body.fetch_via_provider === true,
  };
}

export async function getWebSearch(machineId?: string | null): Promise<WebSearchSettings> {
  return readWebSearch(await statusCheckedRequest(`${apiBase(machineId)}/v1/web-search`, "web-search: "));
}

export function chooseSearchProvider(provider: string, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/web-search`, "POST", { provider });
}

export function setSearchKey(provider: string, api_key: string, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/web-search/keys/${pathParam(provider)}`, "PUT", { api_key });
}

export function removeSearchKey(provider: string, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/web-search/keys/${pathParam(provider)}`, "DELETE");
}

export function setFetchViaProvider(enabled: boolean, machineId?: string | null): Promise<JsonObject> {
  return request(`${apiBase(machineId)}/v1/web-search/fetch-via-provider`, "POST", { enabled });
}
