import { isObject, text } from "../../api/json";

export interface SubQuestion {
  question: string;
  header?: string;
}

/** The questions of a request that asks several at once; each needs a text or a header. */
export function subQuestions(value: unknown): SubQuestion[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (!isObject(item)) return [];
    const question = text(item.question) ?? text(item.text) ?? "";
    return question || text(item.header) ? [{ question, header: text(item.header) }] : [];
  });
}
