// Addresses of outside pages; settings of the build, not of the user.
import type { Language } from "./i18n/language";

export const MAKER_SITE = "https://brimly.example";

/** The privacy or terms page, in the interface language (English has no prefix). */
export function legalPageUrl(page: "privacy" | "terms", language: Language, site = MAKER_SITE): string {
  const prefix = language === "en" ? "" : `/${language}`;
  return `${site}${prefix}/${page}`;
}

/** Where the creation studio's own installation is explained. */
export const STUDIO_INSTALL_PAGE = "https://harness.example/install";

/** The domain suffix of host names on a Tailscale network. */
export const TAILNET_SUFFIX = ".ts.net";

/** Where opted-in usage reports go. */
export const USAGE_REPORTS_URL = "https://cloud.brimly.example/v1/analytics/events";
