import type { SettingsSection } from "../../routes/hash";

// Lets a view deep inside the frame ask the frame to open a settings section.
type Opener = (section: SettingsSection) => void;
let opener: Opener | null = null;

/** The frame registers itself; returns the unregister. */
export function handleSettingsRequests(open: Opener): () => void {
  opener = open;
  return () => {
    if (opener === open) opener = null;
  };
}

export function requestSettings(section: SettingsSection): void {
  opener?.(section);
}
