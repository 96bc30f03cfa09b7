import { useState } from "react";
import { useTranslation } from "react-i18next";
import { changeLanguage } from "../../i18n";
import { LANGUAGES, resolveLanguage, type Language } from "../../i18n/language";
import { textSize, themePreference, type TextSize, type ThemePreference } from "../../shell/appearance";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { readStorage, removeStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";
import { Icon } from "../../ui/Icon";
import { Segmented } from "../../ui/Segmented";
import { SettingRow } from "../../ui/SettingRow";

// Choosing the default removes the stored entry instead of writing it.
function storeChoice(key: string, value: string, fallback: string) {
  if (value === fallback) removeStorage(key);
  else writeStorage(key, value);
}

export function AppearanceSection() {
  const { t, i18n } = useTranslation();
  const [theme, setTheme] = useState<ThemePreference>(() => themePreference(readStorage(STORAGE_KEYS.theme)));
  const [size, setSize] = useState<TextSize>(() => textSize(readStorage(STORAGE_KEYS.textSize)));
  const language = resolveLanguage(i18n.language, []);

  const chooseTheme = (next: ThemePreference) => {
    storeChoice(STORAGE_KEYS.theme, next, "system");
    setTheme(next);
    sendWindowEvent(WINDOW_EVENTS.themePref);
  };

  const chooseSize = (next: TextSize) => {
    storeChoice(STORAGE_KEYS.textSize, next, "default");
    setSize(next);
    sendWindowEvent(WINDOW_EVENTS.textSize);
  };

  return (
    <div className="settings-group">
      <SettingRow title={t("settings.appearance.theme")} hint={t("settings.appearance.themeHint")}>
        <Segmented<ThemePreference>
          label={t("settings.appearance.theme")}
          value={theme}
          onChange={chooseTheme}
          testId="theme-choice"
          options={[
            { value: "system", label: t("settings.appearance.system"), icon: <Icon name="monitor" size={14} /> },
            { value: "light", label: t("settings.appearance.light"), icon: <Icon name="sun" size={14} /> },
            { value: "dark", label: t("settings.appearance.dark"), icon: <Icon name="moon" size={14} /> },
          ]}
        />
      </SettingRow>
      <SettingRow title={t("settings.appearance.textSize")}>
        <Segmented<TextSize>
          label={t("settings.appearance.textSize")}
          value={size}
          onChange={chooseSize}
          options={[
            { value: "small", label: t("settings.appearance.small") },
            { value: "default", label: t("settings.appearance.default") },
            { value: "large", label: t("settings.appearance.large") },
          ]}
        />
      </SettingRow>
      <SettingRow title={t("settings.appearance.language")} hint={t("settings.appearance.languageHint")}>
        <select
          className="select"
          value={language}
          aria-label={t("settings.appearance.language")}
          data-testid="language-choice"
          onChange={(event) => changeLanguage(event.target.value as Language)}
        >
          {LANGUAGES.map((code) => (
            <option key={code} value={code}>
              {t(`language.${code}`)}
            </option>
          ))}
        </select>
      </SettingRow>
    </div>
  );
}
