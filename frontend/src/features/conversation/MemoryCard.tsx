import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deleteMemory } from "../../api/memory";
import { saveFailure } from "../../lib/useLoader";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import type { Entry } from "./entries";

type MemoryEntry = Extract<Entry, { kind: "memory" }>;

/** What the agent saved to memory, what it replaced, and a way to forget it again. */
export function MemoryCard({ entry }: { entry: MemoryEntry }) {
  const { t } = useTranslation();
  const [state, setState] = useState<"saved" | "busy" | "forgotten" | "failed">("saved");
  const forget = (id: number) => {
    setState("busy");
    deleteMemory(String(id))
      .then((reply) => {
        if (saveFailure(reply, "failed")) throw new Error("failed");
        setState("forgotten");
        sendWindowEvent(WINDOW_EVENTS.memoryChanged);
      })
      .catch(() => setState("failed"));
  };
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
      {entry.memoryId !== undefined && state !== "forgotten" && (
        <button type="button" className="button small" disabled={state === "busy"} onClick={() => entry.memoryId !== undefined && forget(entry.memoryId)}>
          {t("conv.memoryForget")}
        </button>
      )}
      {state === "forgotten" && <span role="status">{t("conv.memoryForgotten")}</span>}
      {state === "failed" && <span role="alert">{t("conv.memoryForgetFailed")}</span>}
    </div>
  );
}
