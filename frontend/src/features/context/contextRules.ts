/** A whole number from `min` to `max` typed by the user, or null when it is not one. */
export function wholeNumber(text: string, min: number, max: number): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= min && value <= max ? value : null;
}

export const PDF_PAGES_RANGE = { min: 1, max: 2000 } as const;
export const PDF_MB_RANGE = { min: 1, max: 500 } as const;
export const COMPACTION_RANGE = { min: 10, max: 95 } as const;
