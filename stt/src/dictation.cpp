/*
 * Connects callers on any thread to a detached capture worker and keeps track of the model files
 * on disk. Start, stop and cancel travel as commands with their own reply channel, while the input
 * level is read straight from the shared live buffer. The model's state is not cached: each status
 * call derives it from the model file and its two marker files. Starting a recording and marking
 * the test as passed both depend on that check.
 */
#include "dictation.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>
#include <thread>

#include "file_io.hpp"
#include "model_files.hpp"
#include "sample_math.hpp"
#include "transcription.hpp"
#include "utf8_text.hpp"
#include "util/fd.hpp"
#include "util/file_io.hpp"

namespace vyx_stt {

// Carries what create prepared into the private constructor.
struct Dictation::Parts {
    Sender<CaptureCommand> command_tx;
    std::filesystem::path model_dir;
    std::shared_ptr<RecordingFlag> recording;
    std::shared_ptr<LiveAudio> live_audio;
    DictationSettings settings;
};

namespace {

// An exception leaving a thread's function would end the process, so all are caught here.
// Unwinding destroys the receiver, which drops the queued commands and so wakes their requesters
// with nothing.
void run_capture_thread(Receiver<CaptureCommand> commands,
                        std::shared_ptr<RecordingFlag> recording,
                        std::shared_ptr<LiveAudio> live_audio,
                        std::unique_ptr<AudioLayer> audio) {
    try {
        capture_worker(std::move(commands), std::move(recording), std::move(live_audio),
                       std::move(audio));
    } catch (...) {
        // A fault ends the worker; its requesters see their replies close.
    }
}

// Sends one command with a fresh reply channel and waits for the answer;
// nothing when the worker is gone.
template <typename Command, typename Reply>
std::optional<Reply> ask_worker(Sender<CaptureCommand>& commands) {
    auto [reply_tx, reply_rx] = make_channel<Reply>();
    // The only reply sender moves into the command. If a copy stayed here, recv would wait forever
    // after the worker dropped its own without answering.
    if (!commands.send(Command{std::move(reply_tx)})) {
        return std::nullopt;
    }
    return reply_rx.recv();
}

}  // namespace

std::expected<std::shared_ptr<Dictation>, std::string> Dictation::create(
    const std::filesystem::path& model_dir,
    std::unique_ptr<AudioLayer> audio,
    DictationSettings settings) {
    auto [command_tx, command_rx] = make_channel<CaptureCommand>();
    auto recording = std::make_shared<RecordingFlag>(false);
    auto live_audio = std::make_shared<LiveAudio>();
    try {
        // The thread is detached, so it gets its own shares of the flag and the live slot and may
        // outlive the Dictation object. It ends once the command sender held by that object is
        // gone.
        std::thread(run_capture_thread, std::move(command_rx), recording, live_audio,
                    std::move(audio))
            .detach();
    } catch (const std::system_error& error) {
        return std::unexpected(fmt::format("Could not start the audio worker: {}", error.what()));
    }
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<Dictation>(
        new Dictation(Parts{std::move(command_tx), model_dir, std::move(recording),
                            std::move(live_audio), std::move(settings)}));
}

Dictation::Dictation(Parts parts)
    : m_command_tx(std::move(parts.command_tx)),
      m_model_path(parts.model_dir / MODEL_FILE_NAME),
      m_verified_marker_path(with_extension(m_model_path, "bin.verified")),
      m_ready_marker_path(with_extension(m_model_path, "bin.ready")),
      m_recording(std::move(parts.recording)),
      m_live_audio(std::move(parts.live_audio)),
      m_settings(std::move(parts.settings)) {}

std::filesystem::path Dictation::part_path() const {
    return with_extension(m_model_path, "bin.part");
}

// The model is checked before the worker is asked, so the microphone is not opened for a recording
// that could not be transcribed.
std::expected<void, std::string> Dictation::start() {
    if (!status().model_verified) {
        return std::unexpected("Set up and verify Voice Input in Settings first.");
    }
    std::optional<StartReply> reply = ask_worker<StartCommand, StartReply>(m_command_tx);
    if (!reply) {
        return std::unexpected(std::string(WORKER_STOPPED_MESSAGE));
    }
    return *reply;
}

// Blocks twice: for the worker's reply, then for the transcription, which runs on the calling
// thread and leaves the worker free for new commands. A missing reply means the worker is gone; an
// error inside the reply is the worker's own message.
std::expected<std::string, std::string> Dictation::stop_and_transcribe() {
    std::optional<StopReply> reply = ask_worker<StopCommand, StopReply>(m_command_tx);
    if (!reply) {
        return std::unexpected(std::string(WORKER_STOPPED_MESSAGE));
    }
    if (!*reply) {
        return std::unexpected(std::move(reply->error()));
    }
    return transcribe_recording(**reply, m_model_path, m_settings.model.bytes);
}

// Returns after the worker has released the stream, or at once when the worker is gone.
void Dictation::cancel() {
    (void)ask_worker<CancelCommand, CancelReply>(m_command_tx);
}

float Dictation::input_level() {
    // This guard is held to the end because `current` refers into the slot; the worker cannot swap
    // the slot out meanwhile.
    auto live = m_live_audio->lock();
    if (live.broken() || !live->has_value()) {
        return 0.0f;
    }
    const LiveRecording& current = **live;
    auto buffer = current.buffer->lock();
    if (buffer.broken()) {
        return 0.0f;
    }
    const std::vector<float>& samples = *buffer;
    // A tenth of a second of mono samples: 4800 at 48000 Hz. The minimum of 1 covers rates below
    // 10.
    const std::size_t window = std::max<std::size_t>(current.sample_rate / 10, 1);
    // span::last needs a count no larger than the span, so early in a recording the window shrinks
    // to what is there, down to zero samples.
    const std::size_t taken = std::min(window, samples.size());
    return level_of_window(std::span(samples).last(taken));
}

DictationStatus Dictation::status() {
    DictationStatus status;
    status.model_installed = names_regular_file(m_model_path);
    if (status.model_installed) {
        status.model_verified = [&] {
            struct stat info {};
            // The size is compared before the marker is read, so a truncated model is rejected
            // early.
            if (::stat(m_model_path.c_str(), &info) != 0 ||
                static_cast<std::uint64_t>(info.st_size) != m_settings.model.bytes) {
                return false;
            }
            auto marker = util::read_file(m_verified_marker_path.string());
            if (!marker || find_utf8_fault(*marker)) {
                return false;
            }
            // Ties the marker to the expected hash and to the file's modification time, so a
            // marker left from an earlier model file does not vouch for a replaced one.
            return marker_matches(*marker, m_settings.model.sha256,
                                  model_modified_millis(m_model_path));
        }();
    }
    {
        auto recording = m_recording->lock();
        status.recording = !recording.broken() && *recording;
    }
    // A ready marker counts only while the model is verified.
    status.test_passed = status.model_verified && names_regular_file(m_ready_marker_path);
    status.download_in_progress = m_download_active.load();
    return status;
}

std::expected<void, std::string> Dictation::mark_test_passed() {
    if (!status().model_verified) {
        return std::unexpected("Verify the local voice model before testing it.");
    }
    // Only the marker's existence is tested later, in status; its text is not read back.
    if (auto written = write_file_in_place(m_ready_marker_path, "ready"); !written) {
        return std::unexpected(
            fmt::format("Could not save the voice input test result: {}", written.error()));
    }
    return {};
}

std::expected<void, std::string> Dictation::delete_default_model() {
    m_download_cancel.store(true);
    cancel();
    // The model goes first: if a later removal fails, status already reports it as not installed.
    // Files that are absent are skipped, so deleting twice succeeds, and the first failure ends
    // the loop.
    for (const std::filesystem::path& path :
         {m_model_path, part_path(), m_verified_marker_path, m_ready_marker_path}) {
        if (!metadata_readable(path)) {
            continue;
        }
        if (::unlink(path.c_str()) != 0) {
            return std::unexpected(
                fmt::format("Could not remove {}: {}", path.string(), util::os_error_text(errno)));
        }
    }
    return {};
}

}  // namespace vyx_stt
