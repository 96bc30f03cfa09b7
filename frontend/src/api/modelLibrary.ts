import { pathParam } from "./addresses";
import { listOf } from "./json";
import { get, post } from "./productServices";

const LIBRARY_FAILED = "Model library is unavailable. Try again.";
const PREPARE_FAILED = "Could not prepare this model. Please try again.";
const HUB_FAILED = "The model could not be retrieved. Try again.";

export const getModelLibrary = () => get("/models", LIBRARY_FAILED);

/** The action a model's button runs: "download" for an available or paused model. */
export function modelAction(status: unknown): "download" | "activate" | "pause" {
  if (status === "available" || status === "paused") return "download";
  if (status === "downloading") return "pause";
  return "activate";
}

export const runModelAction = (id: string, action: "download" | "activate" | "pause") =>
  post(`/models/${pathParam(id)}/${action}`, {}, PREPARE_FAILED);
export const searchHub = async (q: string) => listOf(await get(`/models/hub/search?q=${encodeURIComponent(q)}`, HUB_FAILED), "models");
export const hubFiles = async (repo: string) => listOf(await get(`/models/hub/files?repo=${encodeURIComponent(repo)}`, HUB_FAILED), "files");
export const hubDownload = (repo: string, filename: string) => post("/models/hub/download", { repo, filename }, HUB_FAILED);
