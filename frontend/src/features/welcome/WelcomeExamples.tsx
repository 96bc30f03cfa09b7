import { useEffect, useRef, useState } from "react";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { useTranslation } from "react-i18next";
import { DocumentPreview } from "./DocumentPreview";
import { WELCOME_EXAMPLES, type WelcomeExample } from "./examples";

// The import area takes the focus this long after the welcome view asks for an import.
export const FOCUS_IMPORT_DELAY_MS = 250;

export function WelcomeExamples() {
  const { t } = useTranslation();
  const [open, setOpen] = useState<WelcomeExample>();
  const importTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(importTimer.current), []);
  const askForImport = () => {
    window.clearTimeout(importTimer.current);
    importTimer.current = window.setTimeout(() => sendWindowEvent(WINDOW_EVENTS.focusImport), FOCUS_IMPORT_DELAY_MS);
  };
  return (
    <div className="examples" data-testid="welcome-examples">
      <h2 className="list-heading">{t("examples.title")}</h2>
      <button type="button" className="link-button" onClick={askForImport} data-testid="ask-import">
        {t("examples.importOwn")}
      </button>
      <ul className="example-grid">
        {WELCOME_EXAMPLES.map((example) => (
          <li key={example.id} className="example-card">
            <button type="button" className="example-open" onClick={() => setOpen(example)} data-example={example.id}>
              <img src={example.preview} alt="" width={707} height={1000} draggable={false} />
              <span className="example-title">{t(`examples.${example.id}`)}</span>
            </button>
            {example.download && (
              <a className="example-download" href={example.download.href} download={example.download.name}>
                {t("examples.download", { name: example.download.name })}
              </a>
            )}
          </li>
        ))}
      </ul>
      {open && <DocumentPreview url={open.pdf} title={t(`examples.${open.id}`)} onClose={() => setOpen(undefined)} />}
    </div>
  );
}
