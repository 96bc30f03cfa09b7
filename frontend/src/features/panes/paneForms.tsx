import { useState, type FormEvent } from "react";

/** A one-line text form that sends its trimmed text and clears itself; blank text is not sent. */
export function PaneTextForm({ label, submitLabel, onSend }: { label: string; submitLabel: string; onSend: (text: string) => void }) {
  const [draft, setDraft] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const value = draft.trim();
    if (!value) return;
    onSend(value);
    setDraft("");
  };
  return (
    <form className="pane-form" onSubmit={submit}>
      <input className="request-input" value={draft} onChange={(e) => setDraft(e.target.value)} aria-label={label} placeholder={label} />
      <button type="submit" className="button small" disabled={!draft.trim()}>
        {submitLabel}
      </button>
    </form>
  );
}

/** A labelled choice among `choices` that still shows a current value missing from them. */
export function PaneSelect({
  label,
  value,
  choices,
  missingLabel,
  labelOf = (choice) => choice,
  onChange,
  testId,
}: {
  label: string;
  value: string;
  choices: string[];
  /** How a `value` missing from `choices` reads; the value itself unless given. */
  missingLabel?: string;
  /** How a choice reads; the choice itself unless given. */
  labelOf?: (choice: string) => string;
  onChange: (value: string) => void;
  testId?: string;
}) {
  return (
    <label className="pane-field">
      <span>{label}</span>
      <select value={value} onChange={(event) => onChange(event.target.value)} data-testid={testId}>
        {!choices.includes(value) && <option value={value}>{missingLabel ?? labelOf(value)}</option>}
        {choices.map((choice) => (
          <option key={choice} value={choice}>
            {labelOf(choice)}
          </option>
        ))}
      </select>
    </label>
  );
}
