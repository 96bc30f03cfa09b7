import { isObject, text } from "../../api/json";
import { multiQuestionAnswer, SKIP_ANSWER } from "../../ws/clientMessages";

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

/**
 * The one answer a list of questions goes out as: several are answered with one object from
 * each header (or question) to its answer; a list of one is answered like a single question.
 * A missing answer is a skip.
 */
export function answerOfQuestions(questions: readonly SubQuestion[], answers: readonly (string | null | undefined)[]): string {
  if (questions.length <= 1) return answers[0] || SKIP_ANSWER;
  return multiQuestionAnswer(questions.map((q, i) => ({ ...q, answer: answers[i] || SKIP_ANSWER })));
}
