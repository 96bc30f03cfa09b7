import { useRef } from "react";

/** A button that opens the file chooser and hands on the file picked. */
export function FileButton({
  label,
  accept,
  disabled,
  testId,
  onFile,
}: {
  label: string;
  accept?: string;
  disabled?: boolean;
  testId?: string;
  onFile: (file: File) => Promise<unknown>;
}) {
  const input = useRef<HTMLInputElement>(null);
  const pick = async (file: File | undefined) => {
    if (!file) return;
    await onFile(file);
    // Cleared so that picking the same file again is seen as a change.
    if (input.current) input.current.value = "";
  };
  return (
    <>
      <input
        ref={input}
        type="file"
        className="visually-hidden"
        accept={accept}
        tabIndex={-1}
        aria-hidden="true"
        data-testid={testId}
        onChange={(event) => void pick(event.target.files?.[0])}
      />
      <button type="button" className="button" disabled={disabled} onClick={() => input.current?.click()}>
        {label}
      </button>
    </>
  );
}
