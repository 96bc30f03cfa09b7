import type { ReactNode } from "react";
import { Switch } from "./Switch";

/** A setting's name and hint on one side, the control that changes it on the other. */
export function SettingRow({
  title,
  hint,
  titleDir,
  note,
  children,
}: {
  title: string;
  hint?: string;
  titleDir?: "ltr" | "auto";
  /** Shown under the hint, e.g. the last failure. */
  note?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="setting-row">
      <div className="setting-text">
        <h3 dir={titleDir}>{title}</h3>
        {hint && <p>{hint}</p>}
        {note}
      </div>
      {children}
    </div>
  );
}

/** A setting row whose control is a switch named after the row. */
export function SwitchRow({
  title,
  hint,
  checked,
  disabled,
  onChange,
  testId,
  note,
}: {
  title: string;
  hint?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (next: boolean) => void;
  testId?: string;
  note?: ReactNode;
}) {
  return (
    <SettingRow title={title} hint={hint} note={note}>
      <Switch checked={checked} disabled={disabled} label={title} onChange={onChange} testId={testId} />
    </SettingRow>
  );
}
