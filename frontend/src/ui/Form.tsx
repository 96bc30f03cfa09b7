import { useId, useState, type ReactNode } from "react";
import "./form.css";

/** A labelled text or number input. */
export function Field({
  label,
  value,
  onChange,
  type = "text",
  dir,
  placeholder,
  testId,
  min,
  max,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: "text" | "number" | "password";
  dir?: "ltr" | "auto";
  placeholder?: string;
  testId?: string;
  min?: number;
  max?: number;
}) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        className="input"
        type={type}
        value={value}
        dir={dir ?? "auto"}
        placeholder={placeholder}
        min={min}
        max={max}
        data-testid={testId}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

/** A labelled multi-line input. */
export function TextArea({
  label,
  value,
  onChange,
  rows = 4,
  dir,
  testId,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  rows?: number;
  dir?: "ltr" | "auto";
  testId?: string;
}) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <textarea
        id={id}
        className="input textarea"
        rows={rows}
        value={value}
        dir={dir ?? "auto"}
        data-testid={testId}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

export function ErrorNote({ error }: { error: string | null | undefined }) {
  if (!error) return null;
  return (
    <p className="form-error" role="alert">
      {error}
    </p>
  );
}

/** A button that asks once more before it acts. */
export function ConfirmButton({
  label,
  question,
  confirmLabel,
  keepLabel,
  disabled,
  onConfirm,
  children,
}: {
  label: string;
  question: string;
  confirmLabel: string;
  keepLabel: string;
  disabled?: boolean;
  onConfirm: () => void;
  children?: ReactNode;
}) {
  const [asking, setAsking] = useState(false);
  if (!asking) {
    return (
      <button type="button" className="button" disabled={disabled} onClick={() => setAsking(true)}>
        {children ?? label}
      </button>
    );
  }
  return (
    <span className="confirm" role="group" aria-label={question}>
      <span className="confirm-question">{question}</span>
      <button type="button" className="button" onClick={() => setAsking(false)}>
        {keepLabel}
      </button>
      <button
        type="button"
        className="button danger"
        disabled={disabled}
        onClick={() => {
          setAsking(false);
          onConfirm();
        }}
      >
        {confirmLabel}
      </button>
    </span>
  );
}
