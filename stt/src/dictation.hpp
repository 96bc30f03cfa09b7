/*
 * Declares the object through which callers record, transcribe and manage the local voice model.
 * An instance comes from create, which also starts the capture worker that start, stop and cancel
 * talk to. The level and status calls bypass the worker and read shared state, atomics and files.
 */
#pragma once

// The shared dictation state: one per process, shared by reference count
// between the application state and the command tasks. Every operation is
// safe to call from any thread; start, stop and cancel block until the capture
// worker answers.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "audio_layer.hpp"
#include "capture_worker.hpp"
#include "channel.hpp"
#include "model_settings.hpp"
#include "recording.hpp"

namespace vyx_stt {

// A snapshot taken by status. The flags build on each other: model_verified implies
// model_installed, and test_passed implies model_verified.
struct DictationStatus {
    std::string_view model_name = DEFAULT_MODEL_NAME;
    std::uint64_t model_bytes = DEFAULT_MODEL_BYTES;
    bool recording = false;
    bool model_installed = false;
    bool model_verified = false;
    bool test_passed = false;
    bool download_in_progress = false;
};

// What the build fixes and tests replace.
struct DictationSettings {
    ModelSpec model = default_model_spec();
    DownloadLimits download;
};

using DownloadProgress = std::function<void(std::uint64_t downloaded_bytes)>;

class Dictation {
  public:
    // Starts the capture worker; fails only when its thread cannot start.
    [[nodiscard]] static std::expected<std::shared_ptr<Dictation>, std::string> create(
        const std::filesystem::path& model_dir,
        std::unique_ptr<AudioLayer> audio = make_portaudio_layer(),
        DictationSettings settings = {});

    Dictation(const Dictation&) = delete;
    Dictation& operator=(const Dictation&) = delete;

    [[nodiscard]] std::expected<void, std::string> start();
    [[nodiscard]] std::expected<std::string, std::string> stop_and_transcribe();
    void cancel();
    [[nodiscard]] float input_level();

    [[nodiscard]] DictationStatus status();
    [[nodiscard]] std::expected<void, std::string> mark_test_passed();
    [[nodiscard]] std::expected<void, std::string> delete_default_model();
    [[nodiscard]] std::expected<void, std::string> download_default_model(
        const DownloadProgress& progress);

    // The returned references stay valid only as long as the Dictation object does.
    [[nodiscard]] const std::filesystem::path& model_path() const { return m_model_path; }
    [[nodiscard]] const std::filesystem::path& verified_marker_path() const {
        return m_verified_marker_path;
    }
    [[nodiscard]] const std::filesystem::path& ready_marker_path() const {
        return m_ready_marker_path;
    }
    [[nodiscard]] std::filesystem::path part_path() const;
    [[nodiscard]] const ModelSpec& model_spec() const { return m_settings.model; }

    // Just sets the flag and returns without waiting; delete_default_model sets the same one.
    void request_download_cancel() { m_download_cancel.store(true); }

  private:
    struct Parts;
    // Private, so instances come from create and are owned by a shared_ptr from the start.
    explicit Dictation(Parts parts);

    std::expected<void, std::string> run_download(const DownloadProgress& progress);

    // The worker's loop ends when this sender and any copies are gone.
    Sender<CaptureCommand> m_command_tx;
    // Must stay declared before the two marker paths, which are initialised from it.
    std::filesystem::path m_model_path;
    std::filesystem::path m_verified_marker_path;
    std::filesystem::path m_ready_marker_path;
    // Shared with the worker thread, which can outlive this object.
    std::shared_ptr<RecordingFlag> m_recording;
    std::shared_ptr<LiveAudio> m_live_audio;
    // Atomic because status and cancel requests may come from other threads than the download's.
    std::atomic<bool> m_download_active{false};
    std::atomic<bool> m_download_cancel{false};
    DictationSettings m_settings;
};

// Returned by start and stop_and_transcribe when no reply comes; cancel ignores that case.
inline constexpr std::string_view WORKER_STOPPED_MESSAGE =
    "Dictation is unavailable because its audio worker stopped.";

}  // namespace vyx_stt
