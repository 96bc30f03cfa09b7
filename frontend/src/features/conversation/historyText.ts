import { isObject, type JsonObject } from "../../api/json";

export interface HistoryLine {
  role: "user" | "assistant";
  text: string;
}

function contentText(content: unknown): string {
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return "";
  return content
    .filter((part): part is JsonObject => isObject(part) && part.type === "text" && typeof part.text === "string")
    .map((part) => part.text as string)
    .join("\n");
}

/** The plain text of user and assistant entries, for the conversation's first draw. */
export function historyLines(messages: readonly JsonObject[]): HistoryLine[] {
  const lines: HistoryLine[] = [];
  for (const message of messages) {
    if (message.role !== "user" && message.role !== "assistant") continue;
    const display = message._display;
    if (message.role === "user" && isObject(display) && display.kind === "continuation") continue;
    const text = message.role === "user" && typeof display === "string" ? display : contentText(message.content);
    if (text.trim()) lines.push({ role: message.role, text });
  }
  return lines;
}
