// A text of the conversation: an interface key to translate, or words that came from the server.
export type ConvText = { key: string; values?: Record<string, string | number> } | { raw: string };

export const keyText = (key: string, values?: Record<string, string | number>): ConvText =>
  values ? { key, values } : { key };
export const rawText = (raw: string): ConvText => ({ raw });

/** The server's text when it gave one, else the interface's default. */
export function textOr(value: unknown, key: string): ConvText {
  return typeof value === "string" && value !== "" ? rawText(value) : keyText(key);
}
