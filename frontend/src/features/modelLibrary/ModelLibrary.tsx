import { useEffect, useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { getModelLibrary, hubDownload, hubFiles, modelAction, runModelAction, searchHub } from "../../api/modelLibrary";
import { useAction, useLoader } from "../../lib/useLoader";
import { ErrorNote } from "../../ui/Form";
import { sizeInGb } from "../translation/catalogue";
import { libraryButton, readHubFiles, readHubModels, readLibrary, type HubFile, type HubModel, type LibraryModel } from "./libraryRules";
import "./modelLibrary.css";

// A running download's progress is worth following without a reload.
const DOWNLOAD_POLL_MS = 2_000;

function LibraryRow({ model, onChanged }: { model: LibraryModel; onChanged: () => void }) {
  const { t } = useTranslation();
  const action = useAction(t("forms.failed"));
  const button = libraryButton(model.status);
  const act = () => void action.run(() => runModelAction(model.id, modelAction(model.status))).then(onChanged);
  const progress = model.progress === undefined ? "" : ` · ${Math.round(model.progress)}%`;
  return (
    <li className="setting-row" data-model-id={model.id} data-status={model.status}>
      <div className="setting-text">
        <h3 dir="auto">{model.name}</h3>
        <p>
          <span dir="ltr">{model.id}</span>
          {` · ${t([`productServices.library.status.${model.status}`, "productServices.library.status.other"], { status: model.status })}${progress}`}
        </p>
        <ErrorNote error={action.error} />
      </div>
      {button && (
        <button type="button" className={button === "activate" ? "button primary" : "button"} disabled={action.busy} onClick={act} aria-label={t(`productServices.library.${button}Name`, { name: model.name })}>
          {t(`productServices.library.${button}`)}
        </button>
      )}
    </li>
  );
}

function HubFiles({ repo, onDownloaded }: { repo: string; onDownloaded: () => void }) {
  const { t } = useTranslation();
  const files = useLoader(async () => readHubFiles(await hubFiles(repo)), repo);
  const action = useAction(t("forms.failed"));
  const [started, setStarted] = useState<string | null>(null);
  const download = (file: HubFile) =>
    void action.run(() => hubDownload(repo, file.filename)).then((done) => {
      if (!done) return;
      setStarted(file.filename);
      onDownloaded();
    });
  if (files.error) return <ErrorNote error={files.error} />;
  if (!files.data) return <p className="muted">{t("forms.loading")}</p>;
  if (files.data.length === 0) return <p className="muted">{t("productServices.library.noFiles")}</p>;
  return (
    <>
      <ul className="hub-files" data-testid="hub-files">
        {files.data.map((file) => (
          <li key={file.filename} className="hub-file">
            <span dir="ltr">{file.filename}</span>
            {file.size !== undefined && <span className="muted">{t("productServices.library.size", { size: sizeInGb(file.size) })}</span>}
            {started === file.filename ? (
              <span className="tag">{t("productServices.library.started")}</span>
            ) : (
              <button type="button" className="button small" disabled={action.busy} onClick={() => download(file)} aria-label={t("productServices.library.downloadName", { name: file.filename })}>
                {t("productServices.library.download")}
              </button>
            )}
          </li>
        ))}
      </ul>
      <ErrorNote error={action.error} />
    </>
  );
}

function HubResult({ model, onDownloaded }: { model: HubModel; onDownloaded: () => void }) {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const filesId = useId();
  return (
    <li className="hub-result" data-repo={model.repo}>
      <div className="hub-result-head">
        <span className="hub-repo" dir="ltr">
          {model.repo}
        </span>
        {model.downloads !== undefined && <span className="muted">{t("productServices.library.downloads", { formatted: model.downloads.toLocaleString(i18n.language) })}</span>}
        <button type="button" className="button small" aria-expanded={open} aria-controls={filesId} onClick={() => setOpen(!open)} aria-label={t("productServices.library.filesOf", { name: model.repo })}>
          {t("productServices.library.files")}
        </button>
      </div>
      {open && (
        <div id={filesId}>
          <HubFiles repo={model.repo} onDownloaded={onDownloaded} />
        </div>
      )}
    </li>
  );
}

function HubSearch({ onDownloaded }: { onDownloaded: () => void }) {
  const { t } = useTranslation();
  const inputId = useId();
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<HubModel[] | null>(null);
  const search = useAction(t("forms.failed"));
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const q = query.trim();
    if (!q) return;
    void search.run(async () => setResults(readHubModels(await searchHub(q))));
  };
  return (
    <div className="hub-search" data-testid="hub-search">
      <form className="hub-search-form" role="search" onSubmit={submit}>
        <label htmlFor={inputId}>{t("productServices.library.search")}</label>
        <input id={inputId} className="input" type="search" dir="auto" value={query} onChange={(event) => setQuery(event.target.value)} />
        <button type="submit" className="button" disabled={search.busy || !query.trim()}>
          {search.busy ? t("productServices.library.searching") : t("productServices.library.searchButton")}
        </button>
      </form>
      <ErrorNote error={search.error} />
      {results && results.length === 0 && <p className="muted">{t("productServices.library.noResults")}</p>}
      {results && results.length > 0 && (
        <ul className="hub-results">
          {results.map((model) => (
            <HubResult key={model.repo} model={model} onDownloaded={onDownloaded} />
          ))}
        </ul>
      )}
    </div>
  );
}

/** The models the agent server keeps on this computer, and the hub to fetch more from. */
export function ModelLibrary() {
  const { t } = useTranslation();
  const library = useLoader(async () => readLibrary(await getModelLibrary()), "library");
  const models = library.data ?? [];
  const downloading = models.some((m) => m.status === "downloading");
  const { reload, refresh } = library;
  useEffect(() => {
    if (!downloading) return;
    const timer = setInterval(refresh, DOWNLOAD_POLL_MS);
    return () => clearInterval(timer);
  }, [downloading, refresh]);
  return (
    <div className="settings-group model-library" data-testid="model-library">
      <h3 className="group-title">{t("productServices.library.title")}</h3>
      {library.error && !library.data ? (
        <ErrorNote error={library.error} />
      ) : !library.data ? (
        <p className="muted">{t("forms.loading")}</p>
      ) : models.length === 0 ? (
        <p className="muted">{t("productServices.library.none")}</p>
      ) : (
        <ul className="model-library-list">
          {models.map((model) => (
            <LibraryRow key={model.id} model={model} onChanged={reload} />
          ))}
        </ul>
      )}
      <HubSearch onDownloaded={reload} />
    </div>
  );
}
