import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { getSettings } from "../../api/settings";
import { useLoader } from "../../lib/useLoader";
import { ModelLibrary } from "../modelLibrary/ModelLibrary";
import { OnlineModels } from "../onlineAccount/OnlineModels";
import { WalletGroup } from "../wallet/WalletGroup";
import "./models.css";
import { modelRows, type ModelRow } from "./modelRows";

function ModelDetails({ row }: { row: ModelRow }) {
  const { t, i18n } = useTranslation();
  const count = (n?: number) => (n === undefined ? t("models.unknown") : n.toLocaleString(i18n.language));
  const thinking =
    row.thinking === undefined ? t("models.unknown") : typeof row.thinking === "string" ? row.thinking : row.thinking ? t("models.on") : t("models.off");
  return (
    <dl className="model-details">
      <dt>{t("models.contextSize")}</dt>
      <dd>{count(row.contextSize)}</dd>
      <dt>{t("models.contextWindow")}</dt>
      <dd>{count(row.contextWindow)}</dd>
      <dt>{t("models.thinking")}</dt>
      <dd>{thinking}</dd>
    </dl>
  );
}

function ModelItem({ row, open, onToggle }: { row: ModelRow; open: boolean; onToggle: () => void }) {
  const { t } = useTranslation();
  const item = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (open) item.current?.scrollIntoView?.({ block: "nearest" });
  }, [open]);
  const detailsId = `model-details-${row.id.replace(/[^A-Za-z0-9_-]/g, "_")}`;
  return (
    <li className="model-item" data-model-id={row.id} ref={item}>
      <button type="button" className="model-toggle" aria-expanded={open} aria-controls={detailsId} onClick={onToggle}>
        <span className="model-label" dir="auto">
          {row.label}
        </span>
        <span className="model-id" dir="ltr">
          {row.id}
        </span>
        {row.current && <span className="tag">{t("models.current")}</span>}
      </button>
      {open && (
        <div id={detailsId}>
          <ModelDetails row={row} />
        </div>
      )}
    </li>
  );
}

/** The models the agent can use and what the settings know of each; `modelId` opens one. */
export function ModelsSection({ machineId, modelId }: { machineId?: string | null; modelId?: string }) {
  const { t } = useTranslation();
  const settings = useLoader(() => getSettings(machineId), machineId ?? "");
  const [open, setOpen] = useState<string | undefined>(modelId);

  const rows = settings.data ? modelRows(settings.data) : [];
  return (
    <>
    <div className="settings-group" data-testid="models">
      <h3 className="group-title">{t("models.title")}</h3>
      {settings.error ? (
        <p className="form-error" role="alert">
          {settings.error}
        </p>
      ) : !settings.data ? (
        <p className="muted">{t("forms.loading")}</p>
      ) : rows.length === 0 ? (
        <p className="muted">{t("models.none")}</p>
      ) : (
        <ul className="model-list">
          {rows.map((row) => (
            <ModelItem key={row.id} row={row} open={open === row.id} onToggle={() => setOpen(open === row.id ? undefined : row.id)} />
          ))}
        </ul>
      )}
    </div>
    {!machineId && (
      <>
        <OnlineModels currentModel={settings.data?.model} onChosen={settings.reload} />
        <ModelLibrary />
      </>
    )}
    <WalletGroup />
    </>
  );
}
