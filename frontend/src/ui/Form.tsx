import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useQuestionFocus } from "./useQuestionFocus";
import "./form.css";

/** A label above the control it names; `control` gets the id to carry. */
export function Labelled({ label, children: control }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      {control(id)}
    </div>
  );
}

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
  return (
    <Labelled label={label}>
      {(id) => (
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
      )}
    </Labelled>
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
  return (
    <Labelled label={label}>
      {(id) => (
        <textarea
          id={id}
          className="input textarea"
          rows={rows}
          value={value}
          dir={dir ?? "auto"}
          data-testid={testId}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Labelled>
  );
}

/** A labelled drop-down list; `children` are its options. */
export function SelectField({
  label,
  value,
  onChange,
  children,
}: {
  label: string;
  value: string | number;
  onChange: (value: string) => void;
  children: ReactNode;
}) {
  return (
    <Labelled label={label}>
      {(id) => (
        <select id={id} className="select" value={value} onChange={(event) => onChange(event.target.value)}>
          {children}
        </select>
      )}
    </Labelled>
  );
}

/** The cancel and save buttons that close a form or an edit in place. */
export function CancelSave({
  onCancel,
  onSave,
  saveDisabled,
  size,
}: {
  onCancel: () => void;
  onSave: () => void;
  saveDisabled?: boolean;
  size?: "small";
}) {
  const { t } = useTranslation();
  const button = size === "small" ? "button small" : "button";
  return (
    <div className="form-actions">
      <button type="button" className={button} onClick={onCancel}>
        {t("forms.cancel")}
      </button>
      <button type="button" className={`${button} primary`} disabled={saveDisabled} onClick={onSave}>
        {t("forms.save")}
      </button>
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

/** A button that asks once more before it acts; by default it deletes. */
export function ConfirmButton({
  label,
  question,
  confirmLabel,
  keepLabel,
  disabled,
  onConfirm,
  children,
}: {
  label?: string;
  question: string;
  /** Defaults to `label`. */
  confirmLabel?: string;
  keepLabel?: string;
  disabled?: boolean;
  onConfirm: () => void;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  const [asking, setAsking] = useState(false);
  const ask = label ?? t("forms.delete");
  const { opener, safeChoice } = useQuestionFocus(asking);
  const answer = setAsking;
  if (!asking) {
    return (
      <button ref={opener} type="button" className="button" disabled={disabled} onClick={() => answer(true)}>
        {children ?? ask}
      </button>
    );
  }
  return (
    <span className="confirm" role="group" aria-label={question} onKeyDown={(event) => event.key === "Escape" && answer(false)}>
      <span className="confirm-question">{question}</span>
      <button ref={safeChoice} type="button" className="button" onClick={() => answer(false)}>
        {keepLabel ?? t("forms.keep")}
      </button>
      <button
        type="button"
        className="button danger"
        disabled={disabled}
        onClick={() => {
          answer(false);
          onConfirm();
        }}
      >
        {confirmLabel ?? ask}
      </button>
    </span>
  );
}
