import { isObject, listOf, text, type JsonObject } from "../../api/json";
import { modelAction } from "../../api/modelLibrary";

export interface LibraryModel {
  id: string;
  name: string;
  status: string;
  /** Percent, while a download runs or is paused. */
  progress?: number;
}

export interface HubModel {
  repo: string;
  downloads?: number;
}

export interface HubFile {
  filename: string;
  size?: number;
}

const finite = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : undefined);

/** The library's models; entries without an id cannot be acted on and are left out. */
export function readLibrary(body: JsonObject): LibraryModel[] {
  return listOf(body, "models").flatMap((value) => {
    if (!isObject(value) || typeof value.id !== "string" || value.id === "") return [];
    const progress = finite(value.progress);
    return [{ id: value.id, name: text(value.name) ?? value.id, status: text(value.status) ?? "available", progress: progress === undefined ? undefined : Math.min(100, Math.max(0, progress)) }];
  });
}

/** The button a model offers; the model in use offers none. */
export function libraryButton(status: string): "download" | "resume" | "activate" | "pause" | null {
  if (status === "active") return null;
  if (status === "paused") return "resume";
  return modelAction(status);
}

export function readHubModels(list: unknown[]): HubModel[] {
  return list.flatMap((value) => {
    const repo = typeof value === "string" ? value : isObject(value) ? (text(value.repo) ?? text(value.id)) : undefined;
    if (!repo) return [];
    return [{ repo, downloads: isObject(value) ? finite(value.downloads) : undefined }];
  });
}

export function readHubFiles(list: unknown[]): HubFile[] {
  return list.flatMap((value) => {
    const filename = typeof value === "string" ? value : isObject(value) ? (text(value.filename) ?? text(value.name) ?? text(value.path)) : undefined;
    if (!filename) return [];
    return [{ filename, size: isObject(value) ? finite(value.size) : undefined }];
  });
}
