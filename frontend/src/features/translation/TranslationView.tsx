import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { cancelTranslation, translate, translationModelAction, type ModelAction } from "../../api/translation";
import { readStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";
import { initialTarget, languageName, sizeInGb, storedModel, swapLanguages, TRANSLATION_LANGUAGES, TRANSLATION_MODELS } from "./catalogue";
import "./translation.css";
import { useTranslationState } from "./useTranslationState";

/** Offline translation with a downloadable model; one translation at a time. */
export function TranslationView() {
  const { t, i18n } = useTranslation();
  const chinese = i18n.language === "zh";
  const { state, error: stateError, read } = useTranslationState();
  const [modelId, setModelId] = useState(() => storedModel(readStorage(STORAGE_KEYS.translationModel))?.id ?? "");
  const [source, setSource] = useState("auto");
  const [target, setTarget] = useState(() => initialTarget(i18n.language));
  const [text, setText] = useState("");
  const [result, setResult] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [translating, setTranslating] = useState(false);
  const running = useRef(false);

  // Leaving the view while a translation runs stops it on the agent server.
  useEffect(
    () => () => {
      if (running.current) void cancelTranslation().catch(() => undefined);
    },
    [],
  );

  const model = TRANSLATION_MODELS.find((m) => m.id === modelId);
  const modelState = model ? state?.models[model.id] : undefined;
  const anyDownloading = Object.values(state?.models ?? {}).some((m) => m.downloading);

  const chooseModel = (id: string) => {
    setModelId(id);
    writeStorage(STORAGE_KEYS.translationModel, id);
  };
  const act = (action: ModelAction) => {
    if (!model) return;
    setError(null);
    translationModelAction(action, model.id).then(read, (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)));
  };
  const run = () => {
    if (!model || running.current || !text.trim()) return;
    running.current = true;
    setTranslating(true);
    setError(null);
    translate(text, source, target, model.id)
      .then(setResult, (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)))
      .finally(() => {
        running.current = false;
        setTranslating(false);
      });
  };
  const swap = () => {
    const next = swapLanguages(source, target);
    setSource(next.source);
    setTarget(next.target);
  };

  const languageOptions = TRANSLATION_LANGUAGES.map((entry) => (
    <option key={entry[0]} value={entry[0]}>
      {languageName(entry, chinese)}
    </option>
  ));
  const shownError = error ?? stateError;
  return (
    <div className="settings-group translation" data-testid="translation" data-translating={String(translating)}>
      <div className="setting-row">
        <div className="setting-text">
          <h3 id="translation-model-label">{t("translation.model")}</h3>
          <p>{t("translation.modelHint")}</p>
        </div>
        <select className="select" aria-labelledby="translation-model-label" value={modelId} onChange={(event) => chooseModel(event.target.value)} data-testid="translation-model">
          <option value="">{t("translation.chooseModel")}</option>
          {TRANSLATION_MODELS.map((m) => (
            <option key={m.id} value={m.id}>
              {`${m.name} · ${m.quantisation} · ${t("translation.size", { size: sizeInGb(m.bytes) })}`}
            </option>
          ))}
        </select>
      </div>
      {model && modelState && (
        <div className="setting-row">
          <div className="setting-text">
            {!modelState.supported && <p>{t("translation.unsupported")}</p>}
            {modelState.ready && <p>{t("translation.ready")}</p>}
          </div>
          {modelState.supported && !modelState.ready && (
            <button type="button" className="button" disabled={modelState.downloading} onClick={() => act("download")}>
              {modelState.downloading ? t("translation.downloading", { progress: Math.round(modelState.progress) }) : t("translation.download")}
            </button>
          )}
          {anyDownloading && (
            <button type="button" className="button" onClick={() => act("pause")}>
              {t("translation.pause")}
            </button>
          )}
          {modelState.downloading && (
            <button type="button" className="button" onClick={() => act("cancel")}>
              {t("translation.cancelDownload")}
            </button>
          )}
          {modelState.ready && (
            <button type="button" className="button" onClick={() => act("remove")}>
              {t("translation.remove")}
            </button>
          )}
        </div>
      )}
      <div className="translation-languages">
        <label className="connector-field">
          <span>{t("translation.from")}</span>
          <select className="select" value={source} onChange={(event) => setSource(event.target.value)} data-testid="translation-source">
            <option value="auto">{t("translation.detect")}</option>
            {languageOptions}
          </select>
        </label>
        <button type="button" className="button" onClick={swap} disabled={source === "auto"} aria-label={t("translation.swap")}>
          ⇄
        </button>
        <label className="connector-field">
          <span>{t("translation.to")}</span>
          <select className="select" value={target} onChange={(event) => setTarget(event.target.value)} data-testid="translation-target">
            {languageOptions}
          </select>
        </label>
      </div>
      <label className="connector-field">
        <span>{t("translation.text")}</span>
        <textarea className="text-input translation-text" value={text} onChange={(event) => setText(event.target.value)} rows={5} dir="auto" />
      </label>
      <div className="connector-actions">
        <button type="button" className="button primary" onClick={run} disabled={!modelState?.ready || translating || !text.trim()}>
          {translating ? t("translation.translating") : t("translation.translate")}
        </button>
      </div>
      {shownError && (
        <p className="form-error" role="alert">
          {shownError}
        </p>
      )}
      {result !== null && (
        <output className="translation-result" dir="auto" data-testid="translation-result">
          {result}
        </output>
      )}
    </div>
  );
}
