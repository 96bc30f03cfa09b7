import { useTranslation } from "react-i18next";
import { getConnections, removeConnectionHolder } from "../../api/cloud";
import { revokeCloudConnection } from "../../api/cloudAccount";
import type { Machine } from "../../api/machines";
import { useChange, useEditableList } from "../../lib/useEditableList";
import { ConfirmButton, ErrorNote } from "../../ui/Form";
import "../connectors/connectors.css";
import { useMachines } from "../connectors/useConnectors";
import { readAll, readConnection, type CloudConnection } from "./cloudRecordRules";
import "./cloudRecords.css";
import { DelegateForm, RoutingForm } from "./ConnectionForms";
import { People } from "./People";

const loadConnections = () => getConnections().then((list) => readAll(list, readConnection));

/** The connections the cloud account holds: where their events go, which machines hold them, who may use them. */
export function CloudConnections({ connector }: { connector?: string }) {
  const { t } = useTranslation();
  const list = useEditableList(loadConnections, "", t("forms.failed"));
  const machines = useMachines();
  const shown = list.data?.filter((c) => !connector || c.connector === connector) ?? null;
  return (
    <div className="settings-group" data-testid="cloud-connections">
      <h3 className="group-title">{t("cloudRecords.connections")}</h3>
      {shown === null ? (
        <p className="muted">{t("forms.loading")}</p>
      ) : shown.length === 0 ? (
        <p className="muted">{t("cloudRecords.noConnections")}</p>
      ) : (
        <ul className="connector-list">
          {shown.map((connection) => (
            <ConnectionCard key={connection.id} connection={connection} machines={machines} onChanged={list.reload} />
          ))}
        </ul>
      )}
    </div>
  );
}

function ConnectionCard({ connection, machines, onChanged }: { connection: CloudConnection; machines: Machine[]; onChanged: () => void }) {
  const { t } = useTranslation();
  const { busy, error, change } = useChange(onChanged, t("forms.failed"));
  const target = machines.find((m) => m.id === connection.machineId || m.id === `cloud:${connection.machineId}`);
  return (
    <li className="connector-card cloud-connection" data-cloud-connection={connection.id}>
      <div className="connector-head">
        <h4 dir="auto">{connection.title}</h4>
        {connection.connector && (
          <span className="tag" dir="ltr">
            {connection.connector}
          </span>
        )}
      </div>
      <p className="muted">
        {connection.machineId ? t("cloudRecords.goesTo", { name: target?.name ?? connection.machineId }) : t("cloudRecords.inCloud")}
      </p>
      <h5 className="cloud-records-heading">{t("cloudRecords.holders")}</h5>
      {connection.holders.length === 0 ? (
        <p className="muted">{t("cloudRecords.noHolders")}</p>
      ) : (
        <ul className="plain-list">
          {connection.holders.map((holder) => (
            <li key={holder.id} className="connector-entry" data-holder={holder.id}>
              <span dir="auto">{holder.name}</span>
              <button type="button" className="button" disabled={busy} onClick={() => void change(() => removeConnectionHolder(connection.id, holder.id))}>
                {t("cloudRecords.removeHolder", { name: holder.name })}
              </button>
            </li>
          ))}
        </ul>
      )}
      <h5 className="cloud-records-heading">{t("cloudRecords.routing")}</h5>
      <RoutingForm connection={connection} machines={machines} onSaved={onChanged} />
      <DelegateForm connection={connection} machines={machines} onDone={onChanged} />
      {connection.connector && <People connector={connection.connector} scope={connection.scope} />}
      <div className="connector-actions">
        <ConfirmButton
          label={t("cloudRecords.revokeNamed", { title: connection.title })}
          question={t("cloudRecords.revokeQuestion", { title: connection.title })}
          confirmLabel={t("cloudRecords.revoke")}
          keepLabel={t("cloudRecords.keep")}
          disabled={busy}
          onConfirm={() => void change(() => revokeCloudConnection(connection.id))}
        />
      </div>
      <ErrorNote error={error} />
    </li>
  );
}
