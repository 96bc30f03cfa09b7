import { useTranslation } from "react-i18next";
import { setOnboarded } from "../../api/settings";
import { Logo } from "../../ui/Logo";

export function OnboardingDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const finish = () => {
    void setOnboarded(true).catch(() => undefined);
    onClose();
  };
  return (
    <div className="overlay">
      <div className="dialog onboarding" role="dialog" aria-modal="true" aria-labelledby="onboarding-title" data-testid="onboarding">
        <Logo size={56} />
        <h2 id="onboarding-title">{t("onboarding.title")}</h2>
        <p className="dialog-hint">{t("onboarding.text")}</p>
        <div className="dialog-actions">
          <button type="button" className="button primary" onClick={finish}>
            {t("onboarding.start")}
          </button>
        </div>
      </div>
    </div>
  );
}
