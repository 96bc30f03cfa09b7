/*
 * Turns the voice input commands into calls on the shared dictation object and packs the results
 * as JSON or an error text. Start, download, verify, delete and the test mark read the state again
 * afterwards, so the answer shows the change; stopping returns the transcript, and the two cancels
 * return null. run_blocking_job wraps a job and turns its exceptions into the same kind of error.
 */
#include "dictation/dictation_commands.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <exception>

#include "dictation/dictation_state.hpp"
#include "model_files.hpp"

namespace dictation {
namespace {

Json state_json(vyx_stt::Dictation& dictation, const CompatibilityCheck& check) {
    vyx_stt::DictationStatus status = dictation.status();
    return serialize_dictation_state(make_dictation_state(status, check()));
}

}  // namespace

std::expected<std::shared_ptr<vyx_stt::Dictation>, std::string> create_dictation_for_state_dir(
    const std::filesystem::path& state_dir) {
    return vyx_stt::Dictation::create(state_dir / "models");
}

const CompatibilityCheck& device_compatibility_check() {
    // Built once and kept for the program's life, so the returned reference stays valid. Only the
    // wrapper is kept: each call of it asks voice_input_compatibility() again.
    static const CompatibilityCheck check = [] { return voice_input_compatibility(); };
    return check;
}

// start_dictation_job does not apply this gate; there the check just fills in the reported state.
// A caller that wants unsupported devices refused has to call this first.
std::expected<void, std::string> start_dictation_gate(
    const VoiceInputCompatibility& compatibility) {
    if (compatibility.supported) {
        return {};
    }
    return std::unexpected(compatibility.compatibility_reason.value_or(
        "Voice Input is not supported on this device."));
}

CommandResult start_dictation_job(vyx_stt::Dictation& dictation, const CompatibilityCheck& check) {
    if (auto started = dictation.start(); !started) {
        return std::unexpected(started.error());
    }
    return state_json(dictation, check);
}

CommandResult stop_dictation_job(vyx_stt::Dictation& dictation) {
    auto transcript = dictation.stop_and_transcribe();
    if (!transcript) {
        return std::unexpected(transcript.error());
    }
    return Json(*transcript);
}

CommandResult download_dictation_model_job(vyx_stt::Dictation& dictation,
                                           const EventEmitter& emit,
                                           const CompatibilityCheck& check) {
    // The callback borrows emit, so it must not be used after this call returns.
    auto downloaded = dictation.download_default_model(
        [&emit](std::uint64_t bytes) { emit_download_progress(emit, bytes); });
    if (!downloaded) {
        return std::unexpected(downloaded.error());
    }
    return state_json(dictation, check);
}

CommandResult verify_dictation_model_job(vyx_stt::Dictation& dictation,
                                         const CompatibilityCheck& check) {
    if (auto verified = vyx_stt::verify_model_file(dictation.model_path(), dictation.model_spec());
        !verified) {
        return std::unexpected(verified.error());
    }
    // Written only after the file has passed the check above; the other order could mark an
    // unverified model as verified.
    if (auto marked = vyx_stt::write_verification_marker(
            dictation.model_path(), dictation.verified_marker_path(), dictation.model_spec());
        !marked) {
        return std::unexpected(marked.error());
    }
    return state_json(dictation, check);
}

CommandResult get_dictation_status(vyx_stt::Dictation& dictation, const CompatibilityCheck& check) {
    return state_json(dictation, check);
}

CommandResult cancel_dictation(vyx_stt::Dictation& dictation) {
    dictation.cancel();
    return Json(nullptr);
}

CommandResult delete_dictation_model(vyx_stt::Dictation& dictation,
                                     const CompatibilityCheck& check) {
    if (auto deleted = dictation.delete_default_model(); !deleted) {
        return std::unexpected(deleted.error());
    }
    return state_json(dictation, check);
}

CommandResult dictation_level(vyx_stt::Dictation& dictation) {
    return level_json(dictation.input_level());
}

CommandResult mark_dictation_test_passed(vyx_stt::Dictation& dictation,
                                         const CompatibilityCheck& check) {
    if (auto marked = dictation.mark_test_passed(); !marked) {
        return std::unexpected(marked.error());
    }
    return state_json(dictation, check);
}

CommandResult cancel_dictation_model_download(vyx_stt::Dictation& dictation) {
    dictation.request_download_cancel();
    return Json(nullptr);
}

Json download_progress_payload(std::uint64_t downloaded_bytes) {
    Json payload;
    payload["downloaded_bytes"] = downloaded_bytes;
    payload["total_bytes"] = vyx_stt::DEFAULT_MODEL_BYTES;
    return payload;
}

// Called from inside the download, so an exception from the emitter would otherwise unwind through
// the downloader.
void emit_download_progress(const EventEmitter& emit, std::uint64_t downloaded_bytes) {
    try {
        emit(DOWNLOAD_PROGRESS_EVENT, download_progress_payload(downloaded_bytes));
    } catch (...) {
        // The page may be gone; the download goes on.
    }
}

Json level_json(float level) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(level)) {
        return Json(nullptr);
    }
    // The shortest text that reads back as this float, read as a double, prints
    // the same way. Both conversions ignore the C locale, which GTK sets from
    // the desktop (a comma locale would otherwise cut "0.4" to 0).
    char text[32];
    // Widening 0.4f directly would give about 0.400000006; through the text "0.4" it becomes the
    // double 0.4. The shortest form of a float fits in 32 characters, so the error code needs no
    // check.
    auto written = std::to_chars(std::begin(text), std::end(text), level);
    double value = 0;
    std::from_chars(std::begin(text), written.ptr, value);
    return Json(value);
}

// Used for jobs that threw. The last line also serves any command not named above it, so a new job
// needs its own branch or it is reported as a verification failure.
std::string job_failure_text(std::string_view command, std::string_view description) {
    if (command == "start_dictation") {
        return fmt::format("Dictation failed to start: {}", description);
    }
    if (command == "stop_dictation") {
        return fmt::format("Dictation stopped unexpectedly: {}", description);
    }
    if (command == "download_dictation_model") {
        return fmt::format("Voice model download stopped unexpectedly: {}", description);
    }
    return fmt::format("Voice model verification stopped unexpectedly: {}", description);
}

// An error the job returns passes through unchanged; only exceptions get the command's prefix. If
// stop_dictation throws with the text "device lost", the result is "Dictation stopped
// unexpectedly: device lost".
CommandResult run_blocking_job(std::string_view command,
                               const std::function<CommandResult()>& job) {
    try {
        return job();
    } catch (const std::exception& error) {
        return std::unexpected(job_failure_text(command, error.what()));
    } catch (...) {
        return std::unexpected(job_failure_text(command, "the task ended without a result"));
    }
}

}  // namespace dictation
