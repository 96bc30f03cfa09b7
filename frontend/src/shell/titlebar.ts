import type { Platform } from "./platform";

export interface TitlebarInputs {
  desktop: boolean;
  platform: Platform;
  osMajor: number;
  search: string;
}

export interface TitlebarLayout {
  overlay: boolean;
  macos26: boolean;
  simulatedButtons: boolean;
}

/** Whether the page leaves room for the system's window buttons over a transparent title bar. */
export function titlebarLayout({ desktop, platform, osMajor, search }: TitlebarInputs): TitlebarLayout {
  const params = new URLSearchParams(search);
  const overlayParam = !desktop && params.has("overlay");
  const overlay = (desktop && platform === "macos") || params.has("native") || overlayParam;
  if (!overlay) return { overlay: false, macos26: false, simulatedButtons: false };
  return {
    overlay: true,
    macos26: osMajor >= 26 || params.get("overlay") === "26",
    simulatedButtons: overlayParam,
  };
}
