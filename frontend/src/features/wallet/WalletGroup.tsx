import { useTranslation } from "react-i18next";
import { knownCapabilities } from "../../api/service";
import { getWallet, splitWallet } from "../../api/wallet";
import { keyProfileName } from "../../i18n/labels";
import { useLoader } from "../../lib/useLoader";
import { ErrorNote } from "../../ui/Form";
import "../audit/audit.css";

function ProfileRow({ profile, title, titleDir, hint }: { profile: string; title: string; titleDir: "ltr" | "auto"; hint?: string }) {
  return (
    <li className="setting-row" data-wallet-profile={profile}>
      <div className="setting-text">
        <h3 dir={titleDir}>{title}</h3>
        {hint && <p>{hint}</p>}
      </div>
    </li>
  );
}

/** The key wallet of the agent server: which provider keys and profiles it holds (never the keys). */
export function WalletGroup() {
  const { t } = useTranslation();
  const on = knownCapabilities().wallet;
  const wallet = useLoader(() => (on ? getWallet() : Promise.resolve([])), String(on));
  if (!on) return null;
  const { providers, others } = splitWallet(wallet.data ?? []);
  return (
    <div className="settings-group" data-testid="wallet">
      <h3 className="group-title">{t("wallet.title")}</h3>
      <ErrorNote error={wallet.error} />
      {!wallet.data && !wallet.error && <p className="muted">{t("forms.loading")}</p>}
      {wallet.data && (
        <>
          <h4 className="wallet-heading">{t("wallet.providers")}</h4>
          {providers.length === 0 ? (
            <p className="muted">{t("wallet.noProviders")}</p>
          ) : (
            <ul className="plain-list">
              {providers.map((p) => (
                <ProfileRow key={p.profile} profile={p.profile} title={p.label ?? keyProfileName(t, p.profile)} titleDir="ltr" hint={t("wallet.keyStored")} />
              ))}
            </ul>
          )}
          {others.length > 0 && (
            <>
              <h4 className="wallet-heading">{t("wallet.profiles")}</h4>
              <ul className="plain-list">
                {others.map((p) => (
                  <ProfileRow key={p.profile} profile={p.profile} title={p.label ?? p.profile} titleDir="auto" />
                ))}
              </ul>
            </>
          )}
        </>
      )}
    </div>
  );
}
