import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { setOnboarded } from "../../api/settings";
import { Logo } from "../../ui/Logo";
import { useDialogFocus } from "../../ui/useDialogFocus";

export function OnboardingDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const dialog = useRef<HTMLDivElement>(null);
  const start = useRef<HTMLButtonElement>(null);
  useDialogFocus(dialog, onClose, start);
  const finish = () => {
    void setOnboarded(true).catch(() => undefined);
    onClose();
  };
  return (
    <div className="overlay">
      <div ref={dialog} className="dialog onboarding" role="dialog" aria-modal="true" aria-labelledby="onboarding-title" data-testid="onboarding">
        <Logo size={56} />
        <h2 id="onboarding-title">{t("onboarding.title")}</h2>
        <p className="dialog-hint">{t("onboarding.text")}</p>
        <div className="dialog-actions">
          <button ref={start} type="button" className="button primary" onClick={finish}>
            {t("onboarding.start")}
          </button>
        </div>
      </div>
    </div>
  );
}
