import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatCount, type UsageTotals } from "./usage";

/** The context size of the latest reply; opened, the tokens used so far summed per model. */
export function UsageChip({ usage, labels }: { usage: UsageTotals; labels: Record<string, string> }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const panel = useId();
  const models = Object.entries(usage.byModel);
  return (
    <span className="usage-chip">
      <button
        type="button"
        className="chip chip-button muted"
        title={t("conv.contextTitle")}
        aria-expanded={open}
        aria-controls={panel}
        onClick={() => setOpen((was) => !was)}
        onKeyDown={(event) => event.key === "Escape" && setOpen(false)}
        data-testid="context-size"
      >
        {t("conv.context", { count: formatCount(usage.context) })}
      </button>
      {open && (
        <div className="usage-panel" id={panel} role="region" aria-label={t("conv.usageTitle")} data-testid="usage-by-model">
          <table>
            <thead>
              <tr>
                <th scope="col">{t("conv.usage.model")}</th>
                <th scope="col">{t("conv.usage.input")}</th>
                <th scope="col">{t("conv.usage.output")}</th>
                <th scope="col">{t("conv.usage.cacheRead")}</th>
                <th scope="col">{t("conv.usage.cacheWrite")}</th>
              </tr>
            </thead>
            <tbody>
              {models.map(([model, counts]) => (
                <tr key={model} data-model={model}>
                  <th scope="row" dir="auto">
                    {model ? (labels[model] ?? model) : t("conv.usage.unknownModel")}
                  </th>
                  <td>{formatCount(counts.input)}</td>
                  <td>{formatCount(counts.output)}</td>
                  <td>{formatCount(counts.cache_read)}</td>
                  <td>{formatCount(counts.cache_write)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </span>
  );
}
