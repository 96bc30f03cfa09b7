import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { isDesktopMode } from "../../shell/pageApi";
import { listenShellEvent } from "../../shell/shellEvents";
import { ConfirmButton } from "../../ui/Form";
import "../updates/updates.css";
import "./dictation.css";
import {
  cancelModelDownload,
  deleteDictationModel,
  downloadDictationModel,
  getDictationStatus,
  markDictationTestPassed,
  startDictation,
  stopDictation,
  verifyDictationModel,
} from "./dictationCommands";
import {
  errorMessage,
  formatMiB,
  modelBytes,
  progressPercent,
  progressTotal,
  readProgress,
  type DictationStatus,
  type DownloadProgress,
} from "./dictationRules";

export const DOWNLOAD_PROGRESS_EVENT = "dictation-download-progress";

function DesktopVoiceSection() {
  const { t } = useTranslation();
  const [status, setStatus] = useState<DictationStatus | null>(null);
  const [progress, setProgress] = useState<DownloadProgress | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [verifying, setVerifying] = useState(false);
  const [busy, setBusy] = useState(false);
  const [transcript, setTranscript] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  const take = useCallback((next: DictationStatus | null) => {
    if (!live.current || !next) return;
    setStatus(next);
    sendWindowEvent(WINDOW_EVENTS.voiceInputChanged, next);
  }, []);

  const refresh = useCallback(() => getDictationStatus().then(take), [take]);

  const verify = useCallback(async () => {
    setVerifying(true);
    try {
      take(await verifyDictationModel());
    } finally {
      if (live.current) setVerifying(false);
    }
  }, [take]);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      if (live.current) setError(errorMessage(failure, t("voice.failed")));
      await refresh();
    } finally {
      if (live.current) setBusy(false);
    }
  };

  useEffect(() => {
    live.current = true;
    // This run's own flag: when the effect runs again before the subscription is made, the
    // subscription of the earlier run is still removed.
    let subscribed = true;
    let unlisten: (() => void) | null = null;
    void listenShellEvent(DOWNLOAD_PROGRESS_EVENT, (payload) => {
      const next = readProgress(payload);
      if (next && subscribed) setProgress(next);
    }).then((stop) => {
      if (subscribed) unlisten = stop;
      else stop();
    });
    void getDictationStatus().then((first) => {
      take(first);
      if (first?.model_installed && !first.model_verified) {
        void verify().catch((failure: unknown) => {
          if (live.current) setError(errorMessage(failure, t("voice.failed")));
          void refresh();
        });
      }
    });
    return () => {
      subscribed = false;
      live.current = false;
      unlisten?.();
    };
  }, [take, verify, refresh, t]);

  const download = async () => {
    setDownloading(true);
    setProgress({ downloaded: 0, total: modelBytes(status) });
    try {
      take(await downloadDictationModel());
    } finally {
      if (live.current) setDownloading(false);
    }
  };

  const repair = () =>
    run(async () => {
      take(await deleteDictationModel());
      await download();
    });

  const remove = () =>
    run(async () => {
      take(await deleteDictationModel());
      setTranscript(null);
      setProgress(null);
    });

  const testMicrophone = () =>
    run(async () => {
      if (!status?.recording) {
        setTranscript(null);
        take(await startDictation());
        return;
      }
      const heard = (await stopDictation()).trim();
      setTranscript(heard);
      if (heard === "") throw new Error(t("voice.noSpeech"));
      take(await markDictationTestPassed());
    });

  if (!status) {
    return (
      <div className="settings-group" data-testid="voice-settings" data-state="loading">
        <p className="muted">{t("voice.loading")}</p>
      </div>
    );
  }

  const running = downloading || status.download_in_progress;
  const supported = status.supported;
  const state = running
    ? "downloading"
    : verifying
      ? "verifying"
      : status.model_verified
        ? "verified"
        : status.model_installed
          ? "installed"
          : "missing";
  const shown = progress ?? { downloaded: 0, total: modelBytes(status) };

  return (
    <div className="settings-group" data-testid="voice-settings" data-state={state}>
      <h3 className="group-title">{t("voice.title")}</h3>
      {!supported && (
        <p className="form-error" data-testid="voice-unsupported">
          {status.compatibility_reason || t("voice.unsupported")}
        </p>
      )}
      <div className="setting-row">
        <div className="setting-text">
          <h3>{t("voice.model")}</h3>
          <p data-testid="voice-model-state">
            {t(`voice.state.${state}`)} · <span dir="ltr">{formatMiB(modelBytes(status))}</span>
          </p>
        </div>
        {running ? (
          <button type="button" className="button" onClick={() => void cancelModelDownload()}>
            {t("voice.stopDownload")}
          </button>
        ) : status.model_verified ? (
          <button type="button" className="button" disabled={busy} onClick={() => void repair()}>
            {t("voice.repair")}
          </button>
        ) : (
          <button
            type="button"
            className="button primary"
            disabled={busy || verifying || !supported}
            onClick={() => void run(download)}
          >
            {t("voice.download")}
          </button>
        )}
      </div>
      {running && (
        <div className="setting-row voice-progress" data-testid="voice-progress">
          <progress max={100} value={progressPercent(shown, status)} />
          <span dir="ltr">
            {progressPercent(shown, status)}% ·{" "}
            {t("voice.progress", {
              done: formatMiB(shown.downloaded),
              total: formatMiB(progressTotal(shown, status)),
            })}
          </span>
        </div>
      )}
      {status.model_installed && !running && (
        <div className="setting-row">
          <div className="setting-text">
            <h3>{t("voice.delete")}</h3>
          </div>
          <ConfirmButton label={t("voice.delete")} question={t("voice.confirmDelete")} keepLabel={t("voice.keep")} disabled={busy} onConfirm={() => void remove()} />
        </div>
      )}
      <div className="setting-row" data-testid="voice-test">
        <div className="setting-text">
          <h3>{t("voice.test")}</h3>
          <p>{status.test_passed ? t("voice.testPassed") : t("voice.testHint")}</p>
          {transcript !== null && transcript !== "" && <p className="voice-transcript">“{transcript}”</p>}
        </div>
        <button
          type="button"
          className={status.recording ? "button primary" : "button"}
          disabled={busy || !supported || !status.model_verified}
          onClick={() => void testMicrophone()}
        >
          {status.recording ? t("voice.stopTest") : t("voice.startTest")}
        </button>
      </div>
      {error && (
        <p className="form-error voice-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

export function VoiceSection() {
  const { t } = useTranslation();
  if (!isDesktopMode()) return <p className="muted section-unavailable">{t("voice.desktopOnly")}</p>;
  return <DesktopVoiceSection />;
}
