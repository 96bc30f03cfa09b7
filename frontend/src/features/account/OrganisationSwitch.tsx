import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { getMe, type Me } from "../../api/service";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { readStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";
import { chooseOrganisation } from "../cloud/organisation";

/** Cloud mode: the organisation every request and socket of the page works in. */
export function OrganisationSwitch({ reload = () => window.location.reload() }: { reload?: () => void }) {
  const { t } = useTranslation();
  const [me, setMe] = useState<Me | null>(null);
  useEffect(() => {
    let live = true;
    getMe().then(
      (next) => live && setMe(next),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  if (!me || me.orgs.length < 2) return null;
  const current = chooseOrganisation(readStorage(STORAGE_KEYS.cloudOrg), me) ?? "";
  const choose = (id: string) => {
    if (id === current) return;
    writeStorage(STORAGE_KEYS.cloudOrg, id);
    sendWindowEvent(WINDOW_EVENTS.cloudChanged);
    // Sockets carry the organisation from the moment they open; a fresh page opens them anew.
    reload();
  };
  return (
    <div className="setting-row">
      <div className="setting-text">
        <h3 id="org-switch-label">{t("account.organisation")}</h3>
        <p>{t("account.organisationHint")}</p>
      </div>
      <select className="select" aria-labelledby="org-switch-label" value={current} onChange={(event) => choose(event.target.value)} data-testid="org-switch">
        {me.orgs.map((org) => (
          <option key={org.id} value={org.id}>
            {org.name ?? org.id}
          </option>
        ))}
      </select>
    </div>
  );
}
