import { createInstance, type TFunction } from "i18next";
import { describe, expect, it } from "vitest";
import ar from "./ar.json";
import de from "./de.json";
import en from "./en.json";
import es from "./es.json";
import fr from "./fr.json";
import zh from "./zh.json";
import { keyProfileName, labelFor } from "./labels";

const TEXTS = { en, de, fr, es, zh, ar };

async function translator(language: keyof typeof TEXTS): Promise<TFunction> {
  const i18n = createInstance();
  await i18n.init({ lng: language, fallbackLng: "en", resources: { en: { translation: en }, [language]: { translation: TEXTS[language] } } });
  return i18n.t;
}

// Every leaf of a text tree with its path, so the languages can be compared key by key.
function leaves(tree: object, prefix = ""): Map<string, string> {
  const found = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    if (typeof value === "object" && value !== null) leaves(value, `${prefix}${key}.`).forEach((v, k) => found.set(k, v));
    else found.set(`${prefix}${key}`, String(value));
  }
  return found;
}
const placeholders = (text: string) => [...new Set([...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]))].sort();
// Languages have plural forms of their own ("_few" in Arabic), so texts are compared without them.
const PLURAL = /_(zero|one|two|few|many|other)$/;
const withoutPlurals = (texts: Map<string, string>) => new Map([...texts].map(([key, text]) => [key.replace(PLURAL, ""), text]));

describe("labelFor", () => {
  it.each([
    ["en", "boardState", "in_progress", "In progress"],
    ["de", "boardState", "todo", "Offen"],
    ["ar", "boardState", "done", "منجز"],
    ["en", "teamTotal", "tool_calls", "Tool calls"],
    ["fr", "modelSetting", "context_size", "Taille du contexte"],
    ["es", "routineStatus", "running", "en curso"],
    ["zh", "auditKind", "connector_call", "已连接的应用"],
    ["de", "workerStatus", "working", "arbeitet"],
    ["en", "sandboxRequirement", "sandbox image", "Sandbox image"],
    ["ar", "sandboxRequirement", "sandbox image", "صورة بيئة العزل"],
    // Unknown values, and values that would address nested texts, show as they came.
    ["fr", "sandboxRequirement", "network namespace", "network namespace"],
    ["de", "boardState", "waiting_for_review", "waiting_for_review"],
    ["en", "boardState", "todo.extra", "todo.extra"],
    ["en", "auditKind", "", ""],
    ["en", "routineStatus", "toString", "toString"],
  ] as const)("%s %s %s reads %s", async (language, family, value, expected) => {
    expect(labelFor(await translator(language), family, value)).toBe(expected);
  });
});

describe("keyProfileName", () => {
  it.each([
    ["openai", "OpenAI"],
    ["provider:anthropic", "Anthropic"],
    ["provider:newcomer", "provider:newcomer"],
    ["work", "work"],
  ])("%s reads %s", async (profile, expected) => {
    expect(keyProfileName(await translator("de"), profile)).toBe(expected);
  });
});

describe("interface texts", () => {
  const english = withoutPlurals(leaves(en));
  it.each(Object.entries(TEXTS).filter(([language]) => language !== "en"))("%s has every English text with the same placeholders", (_, texts) => {
    const own = withoutPlurals(leaves(texts));
    expect([...english.keys()].filter((key) => !own.has(key))).toEqual([]);
    expect([...own.keys()].filter((key) => !english.has(key))).toEqual([]);
    const differing = [...english].filter(([key, text]) => placeholders(text).join() !== placeholders(own.get(key) ?? "").join());
    expect(differing.map(([key]) => key)).toEqual([]);
  });
});
