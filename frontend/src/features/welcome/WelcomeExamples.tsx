import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DocumentPreview } from "./DocumentPreview";
import { WELCOME_EXAMPLES, type WelcomeExample } from "./examples";

export function WelcomeExamples() {
  const { t } = useTranslation();
  const [open, setOpen] = useState<WelcomeExample>();
  return (
    <div className="examples" data-testid="welcome-examples">
      <h2 className="list-heading">{t("examples.title")}</h2>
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
