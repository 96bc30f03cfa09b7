import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Connector } from "../../api/connectors";
import type { Machine } from "../../api/machines";
import { useQuestionFocus } from "../../ui/useQuestionFocus";
import { MachineSelect } from "./MachineSelect";
import { checkMove, moveConnection, type MoveCheck } from "./moveConnection";

/** Moves this computer's connection to one of the machines, after a confirmation. */
export function MoveToMachine({ connector, machines, onMoved }: { connector: Connector; machines: Machine[]; onMoved: () => void }) {
  const { t } = useTranslation();
  const [target, setTarget] = useState(machines[0]?.id ?? "");
  const [pending, setPending] = useState<Extract<MoveCheck, { movable: true }> | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const { opener: moveButton, safeChoice: cancelButton } = useQuestionFocus(pending !== null);
  const machine = machines.find((m) => m.id === target);
  const names = { title: connector.title, name: machine?.name ?? "" };

  const ask = () => {
    setMessage(null);
    setBusy(true);
    void checkMove(connector.name)
      .then((check) => {
        // Not busy before the question shows, so its "Cancel" can take the focus.
        setBusy(false);
        if (check.movable) setPending(check);
        else setMessage(t(`connectors.${check.refusal}`, names));
      })
      .finally(() => setBusy(false));
  };
  const confirm = () => {
    if (!machine || !pending) return;
    setBusy(true);
    moveConnection(connector.name, machine, pending)
      .then(() => {
        setPending(null);
        onMoved();
      })
      .catch((failure: unknown) => setMessage(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => setBusy(false));
  };

  return (
    <div className="connector-move">
      <MachineSelect label={t("connectors.moveTo")} machines={machines} value={target} onChange={setTarget} disabled={busy || pending !== null} />
      {pending ? (
        <div
          className="connector-confirm"
          role="group"
          aria-label={t("connectors.move")}
          onKeyDown={(event) => event.key === "Escape" && !busy && setPending(null)}
        >
          <p>{t("connectors.moveConfirm", names)}</p>
          <button ref={cancelButton} type="button" className="button" onClick={() => setPending(null)} disabled={busy}>
            {t("connectors.cancel")}
          </button>
          <button type="button" className="button primary" onClick={confirm} disabled={busy}>
            {t("connectors.move")}
          </button>
        </div>
      ) : (
        <button ref={moveButton} type="button" className="button" onClick={ask} disabled={busy || !machine}>
          {t("connectors.move")}
        </button>
      )}
      {message && (
        <p className="form-error" role="alert">
          {message}
        </p>
      )}
    </div>
  );
}
