import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { readStorage, STORAGE_KEYS, writeStorage } from "../shell/storage";
import ar from "./ar.json";
import de from "./de.json";
import en from "./en.json";
import es from "./es.json";
import fr from "./fr.json";
import zh from "./zh.json";
import { resolveLanguage, textDirection, type Language } from "./language";

function applyDocumentLanguage(language: Language): void {
  document.documentElement.lang = language;
  document.documentElement.dir = textDirection(language);
}

export function initLanguage(): Language {
  const language = resolveLanguage(readStorage(STORAGE_KEYS.language), window.navigator.languages ?? []);
  void i18next.use(initReactI18next).init({
    lng: language,
    fallbackLng: "en",
    resources: {
      en: { translation: en },
      zh: { translation: zh },
      es: { translation: es },
      de: { translation: de },
      fr: { translation: fr },
      ar: { translation: ar },
    },
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  applyDocumentLanguage(language);
  return language;
}

export function changeLanguage(language: Language): void {
  writeStorage(STORAGE_KEYS.language, language);
  void i18next.changeLanguage(language);
  applyDocumentLanguage(language);
}
