import { useState } from "react";
import { useTranslation } from "react-i18next";
import { APPLE_REAUTH, getDeletionStatus, requestDeletion, type DeletionStatus } from "../../api/onlineAccount";
import { useLoader } from "../../lib/useLoader";
import { WINDOW_EVENTS } from "../../shell/events";
import { ConfirmButton, ErrorNote } from "../../ui/Form";
import { deadline } from "./deletionRules";

function StatusText({ status }: { status: Exclude<DeletionStatus, { status: "none" }> }) {
  const { t, i18n } = useTranslation();
  return (
    <>
      <h3>{status.status === "pending" ? t("productServices.deletion.pending") : t("productServices.deletion.completed")}</h3>
      {status.status === "pending" && <p>{t("productServices.deletion.completeBy", { date: deadline(status.complete_by, i18n.language) })}</p>}
      {status.refresh_failed && <p>{t("productServices.deletion.refreshFailed")}</p>}
    </>
  );
}

/** Asking for the signed-in account to be deleted, and how far that request has come. */
export function AccountDeletion({ accountId }: { accountId: string | undefined }) {
  const { t } = useTranslation();
  const state = useLoader((signal) => getDeletionStatus(signal), "deletion", WINDOW_EVENTS.cloudChanged);
  const [requested, setRequested] = useState<DeletionStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const current = requested ?? state.data;

  const request = () => {
    if (!accountId) return;
    setBusy(true);
    setError(null);
    requestDeletion(accountId)
      .then(setRequested, (failure: unknown) => {
        const message = failure instanceof Error ? failure.message : "";
        setError(message === APPLE_REAUTH ? t("productServices.deletion.appleReauth") : message || t("forms.failed"));
      })
      .finally(() => setBusy(false));
  };

  return (
    <div className="setting-row" data-testid="account-deletion" data-status={current?.status ?? "unknown"}>
      <div className="setting-text">
        {current && current.status !== "none" ? (
          <StatusText status={current} />
        ) : (
          <>
            <h3>{t("productServices.deletion.title")}</h3>
            <p>{accountId ? t("productServices.deletion.hint") : t("productServices.deletion.noAccountId")}</p>
          </>
        )}
        <ErrorNote error={error ?? (current ? null : state.error)} />
      </div>
      {current?.status === "none" && (
        <ConfirmButton
          label={t("productServices.deletion.delete")}
          question={t("productServices.deletion.confirm")}
          confirmLabel={t("productServices.deletion.confirmButton")}
          keepLabel={t("productServices.deletion.keep")}
          disabled={busy || !accountId}
          onConfirm={request}
        />
      )}
    </div>
  );
}
