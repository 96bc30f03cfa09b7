import i18next, { type Resource } from "i18next";
import { initReactI18next } from "react-i18next";
import { readStorage, STORAGE_KEYS, writeStorage } from "../shell/storage";
import en from "./en.json";
import { resolveLanguage, textDirection, type Language } from "./language";

// English is the fallback and stays in the main bundle; another language's texts load when
// it is chosen, before the first render when it is the one the page opens in.
const OTHER_TEXTS: Record<Exclude<Language, "en">, () => Promise<{ default: object }>> = {
  zh: () => import("./zh.json"),
  es: () => import("./es.json"),
  de: () => import("./de.json"),
  fr: () => import("./fr.json"),
  ar: () => import("./ar.json"),
};

/** The language's texts, or undefined for English and when they cannot be loaded (English then shows). */
async function otherTexts(language: Language): Promise<object | undefined> {
  if (language === "en") return undefined;
  try {
    return (await OTHER_TEXTS[language]()).default;
  } catch {
    return undefined;
  }
}

function applyDocumentLanguage(language: Language): void {
  document.documentElement.lang = language;
  document.documentElement.dir = textDirection(language);
}

export async function initLanguage(): Promise<Language> {
  const language = resolveLanguage(readStorage(STORAGE_KEYS.language), window.navigator.languages ?? []);
  const resources: Resource = { en: { translation: en } };
  const texts = await otherTexts(language);
  if (texts) resources[language] = { translation: texts };
  void i18next.use(initReactI18next).init({
    lng: language,
    fallbackLng: "en",
    resources,
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  applyDocumentLanguage(language);
  return language;
}

export function changeLanguage(language: Language): void {
  writeStorage(STORAGE_KEYS.language, language);
  void (async () => {
    if (!i18next.hasResourceBundle(language, "translation")) {
      const texts = await otherTexts(language);
      if (texts) i18next.addResourceBundle(language, "translation", texts);
    }
    await i18next.changeLanguage(language);
    applyDocumentLanguage(language);
  })();
}
