// Provider marks from an MIT-licensed icon set (licence text in /legal/).
import deepseek from "~icons/deepseek-color.svg?url";
import meta from "~icons/meta-color.svg?url";
import ollama from "~icons/ollama.svg?url";
import qwen from "~icons/qwen-color.svg?url";

export interface ProviderMark {
  src: string;
  name: string;
  monochrome: boolean;
}

const MARKS: { prefix: RegExp; mark: ProviderMark }[] = [
  { prefix: /^qwen/i, mark: { src: qwen, name: "Qwen", monochrome: false } },
  { prefix: /^(llama|meta)/i, mark: { src: meta, name: "Meta", monochrome: false } },
  { prefix: /^deepseek/i, mark: { src: deepseek, name: "DeepSeek", monochrome: false } },
  { prefix: /^ollama/i, mark: { src: ollama, name: "Ollama", monochrome: true } },
];

/** The mark of a model's maker, told by the model id's leading name. */
export function providerMark(model: string): ProviderMark | undefined {
  const name = model.replace(/^[a-z]+:(?=[a-z])/i, (p) => (/^(brimly|ollama):$/i.test(p) ? "" : p));
  return MARKS.find((entry) => entry.prefix.test(name))?.mark;
}
