import type { Me } from "../../api/service";

/** The stored organisation when it is one of the user's, else the user's default. */
export function chooseOrganisation(stored: string | null, me: Pick<Me, "orgs" | "org_id">): string | undefined {
  if (stored && me.orgs.some((org) => org.id === stored)) return stored;
  return me.org_id;
}
