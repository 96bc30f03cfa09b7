import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deleteMemory } from "../../api/memory";
import { useSave } from "../../lib/useLoader";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import type { Entry } from "./entries";

type MemoryEntry = Extract<Entry, { kind: "memory" }>;

/** What the agent saved to memory, what it replaced, and a way to forget it again. */
export function MemoryCard({ entry }: { entry: MemoryEntry }) {
  const { t } = useTranslation();
  const [forgotten, setForgotten] = useState(false);
  const { save, busy, error } = useSave(() => {
    setForgotten(true);
    sendWindowEvent(WINDOW_EVENTS.memoryChanged);
  });
  const { memoryId } = entry;
  return (
    <div className="notice-line memory" data-testid="memory-card">
      <span>
        <strong>{t("conv.memorySaved")}</strong> <span dir="auto">{entry.summary}</span>
      </span>
      {entry.previous && (
        <span className="memory-previous">
          {t("conv.memoryReplaced")} <span dir="auto">{entry.previous}</span>
        </span>
      )}
      {memoryId !== undefined && !forgotten && (
        <button type="button" className="button small" disabled={busy} onClick={() => void save(() => deleteMemory(String(memoryId)))}>
          {t("conv.memoryForget")}
        </button>
      )}
      {forgotten && <span role="status">{t("conv.memoryForgotten")}</span>}
      {error !== null && <span role="alert">{t("conv.memoryForgetFailed")}</span>}
    </div>
  );
}
