import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { openPdf, renderPage } from "../../lib/pdf";
import { Icon } from "../../ui/Icon";
import { useDialogFocus } from "../../ui/useDialogFocus";

const PAGE_WIDTH = 560;

export function DocumentPreview({ url, title, onClose }: { url: string; title: string; onClose: () => void }) {
  const { t } = useTranslation();
  const canvas = useRef<HTMLCanvasElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<"loading" | "shown" | "failed">("loading");

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error(String(response.status));
        const doc = await openPdf(await response.arrayBuffer());
        if (!live || !canvas.current) return;
        await renderPage(doc, 1, canvas.current, Math.min(PAGE_WIDTH, window.innerWidth - 96));
        if (live) setState("shown");
      } catch {
        if (live) setState("failed");
      }
    })();
    return () => {
      live = false;
    };
  }, [url]);

  useDialogFocus(dialog, onClose);

  return (
    <div className="overlay" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        ref={dialog}
        tabIndex={-1}
        className="dialog document-preview"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid="document-preview"
        data-state={state}
      >
        <div className="preview-head">
          <h2>{title}</h2>
          <button type="button" className="icon-button" onClick={onClose} aria-label={t("examples.close")}>
            <Icon name="close" size={16} />
          </button>
        </div>
        {state === "loading" && <p className="muted">{t("examples.loading")}</p>}
        {state === "failed" && <p className="muted">{t("examples.failed")}</p>}
        <canvas ref={canvas} className="pdf-page" hidden={state !== "shown"} />
      </div>
    </div>
  );
}
