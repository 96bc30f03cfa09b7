import type { Machine } from "../../api/machines";

/** A labelled choice among machines; `first` adds an entry before them (value and text). */
export function MachineSelect({
  label,
  machines,
  value,
  onChange,
  first,
  disabled,
  testId,
}: {
  label: string;
  machines: Machine[];
  value: string;
  onChange: (id: string) => void;
  first?: { value: string; text: string };
  disabled?: boolean;
  testId?: string;
}) {
  return (
    <label className="connector-field inline">
      <span>{label}</span>
      <select className="select" value={value} onChange={(event) => onChange(event.target.value)} disabled={disabled} data-testid={testId}>
        {first && <option value={first.value}>{first.text}</option>}
        {machines.map((m) => (
          <option key={m.id} value={m.id}>
            {m.name}
          </option>
        ))}
      </select>
    </label>
  );
}
