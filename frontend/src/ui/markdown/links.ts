const OPENABLE = ["http:", "https:", "mailto:"];

/** The address as the opener may open it, or null: only web and mail addresses leave the page. */
export function openableAddress(href: string): string | null {
  try {
    const url = new URL(href.trim());
    return OPENABLE.includes(url.protocol) ? url.href : null;
  } catch {
    return null;
  }
}
