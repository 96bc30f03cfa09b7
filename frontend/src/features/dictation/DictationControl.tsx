import { useTranslation } from "react-i18next";
import { Icon } from "../../ui/Icon";
import "./dictation.css";
import { formatElapsed } from "./dictationRules";
import type { Dictation } from "./useDictation";

/** The composer's microphone button with the timer, the level meter and the notes. */
export function DictationControl({ dictation }: { dictation: Dictation }) {
  const { t } = useTranslation();
  if (!dictation.available) return null;
  const { recording, phase, error } = dictation;
  const note =
    phase === "starting"
      ? t("dictation.starting")
      : phase === "transcribing"
        ? t("dictation.transcribing")
        : recording
          ? t("dictation.recording")
          : null;
  return (
    <span className="dictation-control" data-testid="dictation" data-recording={recording ? "true" : "false"}>
      <button
        type="button"
        className={recording ? "icon-button active" : "icon-button"}
        aria-label={recording ? t("dictation.stop") : t("dictation.start")}
        title={recording ? t("dictation.stop") : t("dictation.start")}
        aria-pressed={recording}
        disabled={phase !== "idle"}
        onClick={dictation.toggle}
        data-testid="dictation-button"
      >
        <Icon name="mic" size={16} />
      </button>
      {recording && (
        <>
          <span className="dictation-timer" data-testid="dictation-timer" dir="ltr">
            {formatElapsed(dictation.elapsedMs)}
          </span>
          <span className="dictation-meter" data-testid="dictation-meter" aria-hidden="true">
            {dictation.levels.map((level, index) => (
              <span key={index} style={{ height: `${Math.max(2, Math.round(Math.min(1, level) * 20))}px` }} />
            ))}
          </span>
        </>
      )}
      {note && <span className="dictation-note">{note}</span>}
      {error && (
        <span className="dictation-note error" role="alert">
          {error}
        </span>
      )}
    </span>
  );
}
