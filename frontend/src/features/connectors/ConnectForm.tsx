import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ConnectorField } from "../../api/connectors";

/** The connector's own form of a direct connection. */
export function ConnectForm({
  connector,
  fields,
  busy,
  onSubmit,
}: {
  connector: string;
  fields: ConnectorField[];
  busy: boolean;
  onSubmit: (values: Record<string, string>) => void;
}) {
  const { t } = useTranslation();
  const [values, setValues] = useState<Record<string, string>>({});
  const complete = fields.every((field) => (values[field.name] ?? "").trim() !== "");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (complete) onSubmit(Object.fromEntries(fields.map((f) => [f.name, (values[f.name] ?? "").trim()])));
  };
  return (
    <form className="connector-form" onSubmit={submit} data-testid={`connect-form-${connector}`}>
      {fields.map((field) => (
        <label key={field.name} className="connector-field">
          <span>{field.label}</span>
          <input
            className="text-input"
            type={field.secret ? "password" : "text"}
            name={field.name}
            autoComplete="off"
            value={values[field.name] ?? ""}
            onChange={(event) => setValues({ ...values, [field.name]: event.target.value })}
          />
        </label>
      ))}
      <button type="submit" className="button primary" disabled={busy || !complete}>
        {t("connectors.connect")}
      </button>
    </form>
  );
}
