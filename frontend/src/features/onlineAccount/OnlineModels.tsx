import { useState } from "react";
import { useTranslation } from "react-i18next";
import { chooseAccountModel, getAccountModels, type AccountModel } from "../../api/onlineAccount";
import { WINDOW_EVENTS } from "../../shell/events";
import { useLoader } from "../../lib/useLoader";
import { requestSettings } from "../frame/settingsRequest";
import { chosenAccountModel, CHOSEN_PREFIX, failureKey } from "./onlineRules";

function Failure({ failure }: { failure: string }) {
  const { t } = useTranslation();
  const key = failureKey(failure);
  return (
    <p className="form-error" role="alert" data-code={key.split(".").pop()}>
      {t(key)}
      {key.endsWith(".signin") && (
        <>
          {" "}
          <button type="button" className="link-button" onClick={() => requestSettings("account")}>
            {t("productServices.online.goToAccount")}
          </button>
        </>
      )}
    </p>
  );
}

function ModelRow({ model, chosen, busy, onChoose }: { model: AccountModel; chosen: boolean; busy: boolean; onChoose: () => void }) {
  const { t } = useTranslation();
  return (
    <li className="setting-row" data-model-id={model.id} data-available={String(model.available)}>
      <div className="setting-text">
        <h3 dir="ltr">{model.id}</h3>
        <p>
          {t("productServices.online.credits", { input: model.input_credits_per_1000_tokens, output: model.output_credits_per_1000_tokens })}
        </p>
        {!model.available && <p>{t(`productServices.online.reason.${model.reason ?? "service_unavailable"}`)}</p>}
      </div>
      {chosen ? (
        <span className="tag">{t("productServices.online.inUse")}</span>
      ) : (
        <button type="button" className="button" disabled={busy || !model.available} onClick={onChoose} aria-label={t("productServices.online.useName", { name: model.id })}>
          {t("productServices.online.use")}
        </button>
      )}
    </li>
  );
}

/** The online models of the Brimly account, and which one the agent uses. */
export function OnlineModels({ currentModel, onChosen }: { currentModel?: string; onChosen?: () => void }) {
  const { t } = useTranslation();
  const list = useLoader(getAccountModels, "account-models", WINDOW_EVENTS.cloudChanged);
  const [chosen, setChosen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [chooseFailure, setChooseFailure] = useState<string | null>(null);
  const models = list.data?.models ?? [];
  const inUse = chosen ?? chosenAccountModel(models, currentModel);

  const choose = (id: string) => {
    setBusy(true);
    setChooseFailure(null);
    chooseAccountModel(id)
      .then((modelId) => {
        setChosen(modelId.slice(CHOSEN_PREFIX.length));
        onChosen?.();
      }, (failure: unknown) => setChooseFailure(failure instanceof Error ? failure.message : ""))
      .finally(() => setBusy(false));
  };

  return (
    <div className="settings-group" data-testid="online-models">
      <h3 className="group-title">{t("productServices.online.title")}</h3>
      {list.error && !list.data ? (
        <Failure failure={list.error} />
      ) : !list.data ? (
        <p className="muted">{t("forms.loading")}</p>
      ) : models.length === 0 ? (
        <p className="muted">{list.data.available ? t("productServices.online.none") : t("productServices.online.reason.service_not_enabled")}</p>
      ) : (
        <ul className="model-library-list">
          {models.map((model) => (
            <ModelRow key={model.id} model={model} chosen={inUse === model.id} busy={busy} onChoose={() => choose(model.id)} />
          ))}
        </ul>
      )}
      {chooseFailure !== null && <Failure failure={chooseFailure} />}
    </div>
  );
}
