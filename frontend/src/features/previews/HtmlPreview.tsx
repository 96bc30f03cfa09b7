import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { createPreview } from "../../api/previews";
import { ErrorNote } from "../../ui/Form";
import "./previews.css";

/** Whether a file is a web page the agent server can show as a preview. */
export const isHtmlPath = (path: string) => /\.html?$/i.test(path);

type Shown = { kind: "idle" } | { kind: "loading" } | { kind: "shown"; address: string } | { kind: "failed"; error: string };

function PreviewFrame({ html, name }: { html: string; name: string }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState<Shown>({ kind: "loading" });
  useEffect(() => {
    const controller = new AbortController();
    createPreview(html, controller.signal).then(
      (address) => setShown({ kind: "shown", address }),
      (failure: unknown) => {
        if (!controller.signal.aborted) setShown({ kind: "failed", error: failure instanceof Error ? failure.message : String(failure) });
      },
    );
    // A closed preview or a changed page needs no answer any more.
    return () => controller.abort();
  }, [html]);
  if (shown.kind === "failed") return <ErrorNote error={shown.error} />;
  if (shown.kind !== "shown") return <p className="pane-muted">{t("productServices.preview.loading")}</p>;
  // The page comes from the agent, so it runs without the rights of any origin.
  return <iframe className="html-preview" src={shown.address} title={t("productServices.preview.frame", { name })} sandbox="allow-scripts" data-testid="html-preview" />;
}

/** A button that shows an HTML file as the agent server renders it. */
export function HtmlPreview({ html, name }: { html: string; name: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <div className="html-preview-box">
      <button type="button" className="button small" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? t("productServices.preview.hide") : t("productServices.preview.show")}
      </button>
      {open && <PreviewFrame html={html} name={name} />}
    </div>
  );
}
