import { useId } from "react";
import { useTranslation } from "react-i18next";
import type { ManagedOptions } from "../../../api/connectors";

// An empty value sends nothing, so the service picks its own default.
export const GITHUB_FLOWS = ["", "app", "oauth"] as const;
export const GITHUB_ACCESS = ["", "read", "write"] as const;

function Choice({ label, value, values, text, onChange }: { label: string; value: string; values: readonly string[]; text: (v: string) => string; onChange: (v: string) => void }) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <select id={id} className="select" value={value} onChange={(event) => onChange(event.target.value)}>
        {values.map((v) => (
          <option key={v} value={v}>
            {text(v)}
          </option>
        ))}
      </select>
    </div>
  );
}

/** How GitHub is reached through the cloud sign-in: as an installed app or as the user, and with which access. */
export function ManagedChoice({ value, onChange, disabled }: { value: ManagedOptions; onChange: (next: ManagedOptions) => void; disabled?: boolean }) {
  const { t } = useTranslation();
  return (
    <fieldset className="managed-choice" disabled={disabled} data-testid="github-managed-choice">
      <legend className="visually-hidden">{t("connectorProviders.githubChoice")}</legend>
      <Choice
        label={t("connectorProviders.flow")}
        value={value.flow ?? ""}
        values={GITHUB_FLOWS}
        text={(v) => t(`connectorProviders.flows.${v || "default"}`)}
        onChange={(flow) => onChange({ ...value, flow: flow || undefined })}
      />
      <Choice
        label={t("connectorProviders.access")}
        value={value.access ?? ""}
        values={GITHUB_ACCESS}
        text={(v) => t(`connectorProviders.accessLevels.${v || "default"}`)}
        onChange={(access) => onChange({ ...value, access: access || undefined })}
      />
    </fieldset>
  );
}
