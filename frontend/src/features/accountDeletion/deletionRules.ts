import { text, type JsonObject } from "../../api/json";

/** The signed-in account's id, which a deletion request must name so it cannot hit another account. */
export function signedInAccountId(status: JsonObject | null): string | undefined {
  if (!status) return undefined;
  return text(status.account_id) || text(status.user_id) || undefined;
}

/** A deadline as a date in the interface language; a text that is no date is shown as it came. */
export function deadline(value: string, language: string): string {
  const time = Date.parse(value);
  return Number.isNaN(time) ? value : new Date(time).toLocaleDateString(language, { year: "numeric", month: "long", day: "numeric" });
}
