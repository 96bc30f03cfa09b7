import type { Ref } from "react";
import { Icon, type IconName } from "../../ui/Icon";

export interface ChipChoice {
  value: string;
  label: string;
}

export interface ChipSelectProps {
  icon: IconName;
  /** Names the choice for assistive technology, e.g. "Agent". */
  label: string;
  /** What the chip shows when no choice is made. */
  placeholder?: string;
  value: string;
  choices: readonly ChipChoice[];
  onChange: (value: string) => void;
  disabled?: boolean;
  testId: string;
  selectRef?: Ref<HTMLSelectElement>;
}

/** A composer chip that shows the current choice and opens the browser's own list to change it. */
export function ChipSelect({ icon, label, placeholder, value, choices, onChange, disabled, testId, selectRef }: ChipSelectProps) {
  const shown = choices.find((c) => c.value === value)?.label ?? (value || placeholder || "");
  return (
    <label className="chip chip-button select-chip" data-testid={`${testId}-chip`}>
      <Icon name={icon} size={14} />
      <span dir="auto">{shown}</span>
      <select
        ref={selectRef}
        className="chip-select"
        value={value}
        disabled={disabled}
        aria-label={label}
        onChange={(event) => onChange(event.target.value)}
        data-testid={testId}
      >
        {value === "" && <option value="">{placeholder ?? ""}</option>}
        {value !== "" && !choices.some((c) => c.value === value) && <option value={value}>{value}</option>}
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
}
