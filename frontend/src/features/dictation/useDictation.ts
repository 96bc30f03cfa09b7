import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { isDesktopMode } from "../../shell/pageApi";
import { requestSettings } from "../frame/settingsRequest";
import { cancelDictation, dictationLevel, getDictationStatus, startDictation, stopDictation } from "./dictationCommands";
import { singleFlight } from "../../lib/singleFlight";
import {
  errorMessage,
  isUsable,
  LEVEL_POLL_MS,
  pushLevel,
  readStatus,
  TIMER_TICK_MS,
  type DictationStatus,
} from "./dictationRules";

export type DictationPhase = "idle" | "starting" | "transcribing";

export interface Dictation {
  available: boolean;
  recording: boolean;
  phase: DictationPhase;
  elapsedMs: number;
  levels: number[];
  error: string | null;
  toggle: () => void;
}

export interface DictationOptions {
  /** Receives the raw transcript; the composer appends it. */
  onTranscript: (transcript: string) => void;
  focus: () => void;
}

export function useDictation({ onTranscript, focus }: DictationOptions): Dictation {
  const { t } = useTranslation();
  const desktop = isDesktopMode();
  const [status, setStatus] = useState<DictationStatus | null>(null);
  const [phase, setPhase] = useState<DictationPhase>("idle");
  const [error, setError] = useState<string | null>(null);
  const [levels, setLevels] = useState<number[]>([]);
  const [elapsedMs, setElapsedMs] = useState(0);
  const live = useRef(true);
  const latest = useRef({ onTranscript, focus });
  useEffect(() => {
    latest.current = { onTranscript, focus };
  });

  const refresh = useCallback(async () => {
    const next = await getDictationStatus();
    if (live.current) setStatus(next);
    return next;
  }, []);

  useEffect(() => {
    live.current = true;
    if (desktop) void refresh();
    return () => {
      live.current = false;
    };
  }, [desktop, refresh]);

  useWindowEvent(WINDOW_EVENTS.voiceInputChanged, (detail) => {
    const next = readStatus(detail);
    if (next) setStatus(next);
    else void refresh();
  });

  const recording = status?.recording === true;

  useEffect(() => {
    if (!recording) return;
    const began = Date.now();
    const timer = window.setInterval(() => setElapsedMs(Date.now() - began), TIMER_TICK_MS);
    const readLevel = singleFlight(() =>
      dictationLevel().then((reading) => {
        if (live.current) setLevels((current) => pushLevel(current, reading));
      }),
    );
    const poll = window.setInterval(readLevel, LEVEL_POLL_MS);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      void cancelDictation().then(refresh);
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.clearInterval(timer);
      window.clearInterval(poll);
      window.removeEventListener("keydown", onKey);
      // The next recording starts from an empty meter.
      setElapsedMs(0);
      setLevels([]);
    };
  }, [recording, refresh]);

  const fail = (failure: unknown) => {
    if (!live.current) return;
    setError(errorMessage(failure, t("dictation.unavailable")));
    void refresh();
  };

  const toggle = () => {
    if (phase !== "idle") return;
    setError(null);
    if (!recording) {
      void (async () => {
        const known = status ?? (await refresh());
        if (!known) {
          if (live.current) setError(t("dictation.unavailable"));
          return;
        }
        if (!isUsable(known)) {
          requestSettings("voice");
          return;
        }
        setPhase("starting");
        try {
          const started = await startDictation();
          if (live.current) setStatus(started);
        } catch (failure) {
          fail(failure);
        } finally {
          if (live.current) setPhase("idle");
        }
      })();
      return;
    }
    setPhase("transcribing");
    void (async () => {
      try {
        const transcript = await stopDictation();
        if (!live.current) return;
        latest.current.onTranscript(transcript);
        await refresh();
        latest.current.focus();
      } catch (failure) {
        fail(failure);
      } finally {
        if (live.current) setPhase("idle");
      }
    })();
  };

  return { available: desktop, recording, phase, elapsedMs, levels, error, toggle };
}
