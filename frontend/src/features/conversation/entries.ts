import type { JsonObject } from "../../api/json";
import type { ConvText } from "./texts";
import type { ToolNotes } from "./toolNotes";

export const RUNNING_STATUS = "…";

export type RequestKind = "directory" | "tool" | "plan" | "team" | "connector" | "items";

export type Entry =
  | { kind: "user"; id: number; text: string; images: string[]; files: string[]; ts?: number }
  /** `ts` is the source's own time, which tells a repeated event from a new message with the same text. */
  | { kind: "connector"; id: number; connector: string; text: string; ts?: number | string }
  | { kind: "assistant"; id: number; text: string; reasoning: string; ts?: number }
  | {
      kind: "tool";
      id: number;
      callId: string;
      name: string;
      args: string;
      status: string;
      preview: string;
      denied: boolean;
      /** The blocked action may be allowed anyway, with the proposed arguments. */
      allowAnyway?: JsonObject;
      notes?: ToolNotes;
    }
  | { kind: "approval"; id: number; callId: string; name: string; args: string; data: JsonObject; decision?: string }
  | { kind: "request"; id: number; request: RequestKind; callId: string; data: JsonObject; answered?: string }
  | { kind: "question"; id: number; data: JsonObject; answered?: string }
  /** `memoryId` is the saved entry's id; `previous` what it replaced, when it replaced something. */
  | { kind: "memory"; id: number; summary: string; memoryId?: number; previous?: string }
  | { kind: "team"; id: number; teamId: string; workers: number }
  | { kind: "notice"; id: number; lines: ConvText[]; tone: "info" | "error"; retry: boolean };

export type EntryKind = Entry["kind"];

/** Tool arguments as readable text: JSON text is pretty-printed, objects too. */
export function argumentsText(args: unknown): string {
  if (args === undefined || args === null) return "";
  if (typeof args === "string") {
    try {
      return JSON.stringify(JSON.parse(args), null, 2);
    } catch {
      return args;
    }
  }
  return JSON.stringify(args, null, 2);
}

export function argumentsObject(args: unknown): JsonObject | undefined {
  let value = args;
  if (typeof args === "string") {
    try {
      value = JSON.parse(args);
    } catch {
      return undefined;
    }
  }
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

export function contentText(content: unknown): string {
  if (typeof content === "string") return content;
  if (Array.isArray(content)) {
    return content
      .filter((part): part is JsonObject => typeof part === "object" && part !== null && part.type === "text" && typeof part.text === "string")
      .map((part) => part.text as string)
      .join("\n");
  }
  if (content === undefined || content === null) return "";
  return JSON.stringify(content);
}

export function contentImages(content: unknown): string[] {
  if (!Array.isArray(content)) return [];
  const images: string[] = [];
  for (const part of content) {
    if (typeof part !== "object" || part === null || part.type !== "image_url") continue;
    const image = (part as JsonObject).image_url;
    const url = typeof image === "object" && image !== null ? (image as JsonObject).url : undefined;
    if (typeof url === "string" && url.startsWith("data:image/")) images.push(url);
  }
  return images;
}

/** Seconds since the epoch, when the value is a positive finite number. */
export function secondsOf(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
}

/** A connector source's own time, as a number or a text, when it gives one. */
export function sourceTime(value: unknown): number | string | undefined {
  return typeof value === "number" || typeof value === "string" ? value : undefined;
}
