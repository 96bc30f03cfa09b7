import { useTranslation } from "react-i18next";
import { ConfirmButton } from "../../../ui/Form";

/** "Disconnect {name}", asked once more with what the disconnect takes away. */
export function ConfirmDisconnect({ name, question, disabled, onConfirm }: { name: string; question: string; disabled: boolean; onConfirm: () => void }) {
  const { t } = useTranslation();
  return (
    <ConfirmButton
      label={t("connectorProviders.disconnectNamed", { name })}
      question={question}
      confirmLabel={t("connectorProviders.disconnect")}
      keepLabel={t("connectorProviders.keep")}
      disabled={disabled}
      onConfirm={onConfirm}
    />
  );
}
