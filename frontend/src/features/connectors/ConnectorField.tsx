/** A one-line text input after its label, in the compact style of the connector forms. */
export function ConnectorField({
  label,
  value,
  onChange,
  dir,
  type,
  autoComplete,
  required,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  dir?: "ltr" | "auto";
  type?: "password";
  autoComplete?: "off";
  required?: boolean;
}) {
  return (
    <label className="connector-field">
      <span>{label}</span>
      <input
        className="text-input"
        type={type}
        autoComplete={autoComplete}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        dir={dir}
        required={required}
      />
    </label>
  );
}
