import { SETTINGS_SECTIONS, type SettingsSection } from "../../routes/hash";
import { readFlag, STORAGE_KEYS } from "../../shell/storage";

export interface SectionFlags {
  personas: boolean;
}

export function readSectionFlags(): SectionFlags {
  return { personas: readFlag(STORAGE_KEYS.personasFlag, true) };
}

/** The sections the settings offer; the persona screens follow their feature switch. */
export function visibleSections(flags: SectionFlags): SettingsSection[] {
  return SETTINGS_SECTIONS.filter((section) => section !== "personas" || flags.personas);
}

/** A section that is switched off opens appearance instead. */
export function shownSection(section: SettingsSection, flags: SectionFlags): SettingsSection {
  return visibleSections(flags).includes(section) ? section : "appearance";
}
