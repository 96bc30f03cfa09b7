/*
 * Turns a recording into trimmed text, or into an error text that names the step that failed.
 * Cheap checks come first: length, resampling, then the model file; only after them are the
 * context and the state created, the model run and the segments joined. Calls through the
 * `WhisperApi` table during a transcription run inside `guarded`, so an exception becomes an error
 * value. `WhisperSession` owns what has been created so far, which lets each step return early
 * without its own cleanup.
 */
#include "transcription.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>
#include <string_view>

#include "sample_math.hpp"
#include "utf8_text.hpp"
#include "util/utf8.hpp"

namespace vyx_stt {
namespace {

constexpr std::string_view NOT_INSTALLED = "The local voice model is not installed yet.";
constexpr std::string_view NEW_CONTEXT_FAILED = "Failed to create a new whisper context.";
// whisper_full_with_state frees the state itself when its KV cache cannot be
// allocated.
constexpr int STATE_FREED_BY_LIBRARY = -7;

void discard_log(ggml_log_level /*level*/, const char* /*text*/, void* /*user_data*/) {}

// Runs a whisper.cpp call; anything thrown through its C interface becomes
// the error's text.
template <typename Call>
auto guarded(Call&& call) -> std::expected<decltype(call()), std::string> {
    // A null pointer or a nonzero code still counts as a value here, so callers test for an
    // exception first and then for the library's own failure.
    try {
        return call();
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("unknown failure inside whisper.cpp"));
    }
}

// Owns the context and the state for one call and frees them in that order
// reversed: the state first.
class WhisperSession {
  public:
    // Keeps a reference to the table, which must outlive the session because the destructor calls
    // through it.
    explicit WhisperSession(const WhisperApi& whisper) : m_whisper(whisper) {}
    // A copy would free the same context and state a second time.
    WhisperSession(const WhisperSession&) = delete;
    WhisperSession& operator=(const WhisperSession&) = delete;
    ~WhisperSession() {
        // Failures while freeing are dropped, since an exception leaving a destructor would end
        // the program. The lambdas return 0 because `guarded` needs a value to wrap.
        if (m_state != nullptr) {
            (void)guarded([&] {
                m_whisper.free_state(m_state);
                return 0;
            });
        }
        if (m_context != nullptr) {
            (void)guarded([&] {
                m_whisper.free_context(m_context);
                return 0;
            });
        }
    }

    // Null means there is nothing to free. `transcribe_recording` fills each pointer in as soon as
    // its creation succeeds.
    whisper_context* m_context = nullptr;
    whisper_state* m_state = nullptr;

  private:
    const WhisperApi& m_whisper;
};

std::string utf8_fault_text(const Utf8Fault& fault) {
    if (fault.error_length) {
        return fmt::format(
            "Invalid UTF-8 detected in a string from Whisper. Index: {}, Length: {}.",
            fault.valid_up_to, *fault.error_length);
    }
    return fmt::format("Invalid UTF-8 detected in a string from Whisper. Index: {}.",
                       fault.valid_up_to);
}

// Any failing segment discards the text gathered before it; no partial transcript is returned.
std::expected<std::string, std::string> collect_segments(const WhisperApi& whisper,
                                                         whisper_state* state) {
    auto count = guarded([&] { return whisper.n_segments(state); });
    if (!count) {
        return std::unexpected(count.error());
    }
    std::string transcript;
    for (int segment = 0; segment < *count; ++segment) {
        auto text = guarded([&] { return whisper.segment_text(state, segment); });
        if (!text) {
            return std::unexpected(text.error());
        }
        if (*text == nullptr) {
            return std::unexpected("Whisper returned a null pointer.");
        }
        std::string_view piece(*text);
        // Checked segment by segment, so the index in the message counts from the start of this
        // segment, and a character split across two segments is a fault.
        if (auto fault = find_utf8_fault(piece)) {
            return std::unexpected(utf8_fault_text(*fault));
        }
        // Joined without a separator, so the spacing between segments is whatever the library's
        // text holds.
        transcript += piece;
    }
    return transcript;
}

std::expected<void, std::string> check_model_file(const std::filesystem::path& model_path,
                                                  std::uint64_t expected_model_bytes) {
    struct stat info {};
    // The order matters: `info` is filled in only when `stat` succeeds. `stat` follows symbolic
    // links, so a link to a regular file of the right size passes.
    if (::stat(model_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != expected_model_bytes) {
        return std::unexpected(std::string(NOT_INSTALLED));
    }
    if (find_utf8_fault(model_path.native())) {
        return std::unexpected("The local voice model path is not valid text.");
    }
    return {};
}

}  // namespace

const WhisperApi& whisper_library() {
    static const WhisperApi api = [] {
        // Part of the static's initialiser, so it runs once, before the table is first handed out,
        // even when several threads ask for it together.
        whisper_log_set(discard_log, nullptr);
        return WhisperApi{
            whisper_init_from_file_with_params_no_state,
            whisper_init_state,
            whisper_full_default_params,
            whisper_full_with_state,
            whisper_full_n_segments_from_state,
            whisper_full_get_segment_text_from_state,
            whisper_free_state,
            whisper_free,
        };
    }();
    return api;
}

std::string whisper_full_error_text(int code) {
    // Codes without their own text keep their number in the message; -7, for one, ends in "Error
    // code: -7".
    switch (code) {
        case -1:
            return "Failed to calculate the spectrogram for some reason.";
        case 7:
            return "Failed to run the encoder.";
        case 8:
            return "Failed to run the decoder.";
        default:
            return fmt::format(
                "Generic whisper error. Varies depending on the function. Error code: {}", code);
    }
}

whisper_context_params transcription_context_params() {
    // The braces zero the structure, so a field not set below is zero or null and not the
    // library's default.
    whisper_context_params params{};
    params.use_gpu = false;
    params.flash_attn = false;
    params.gpu_device = 0;
    params.dtw_token_timestamps = false;
    params.dtw_aheads_preset = WHISPER_AHEADS_NONE;
    params.dtw_n_top = -1;
    params.dtw_aheads = whisper_aheads{0, nullptr};
    params.dtw_mem_size = 134217728;
    return params;
}

whisper_full_params transcription_params(const WhisperApi& whisper) {
    // Starts from the library's defaults, unlike the context parameters; fields not set below keep
    // them.
    whisper_full_params params = whisper.full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    // The structure holds only a pointer; a literal stays valid for as long as any copy of it.
    params.language = "en";
    params.translate = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.suppress_blank = true;
    return params;
}

std::expected<std::string, std::string> transcribe_recording(
    const Recording& recording,
    const std::filesystem::path& model_path,
    std::uint64_t expected_model_bytes,
    const WhisperApi& whisper) {
    // A quarter of the rate, so under a quarter of a second gives empty text and not an error,
    // with the model left untouched. At 16000 Hz, 3999 samples stop here and 4000 go on. A rate of
    // 0 makes the limit 0 and always goes on.
    if (recording.samples.size() < (recording.sample_rate >> 2)) {
        return std::string();
    }
    std::vector<float> samples = resample_to_16k(recording.samples, recording.sample_rate);
    if (auto model = check_model_file(model_path, expected_model_bytes); !model) {
        return std::unexpected(model.error());
    }
    const std::string& path = model_path.native();
    // A zero byte is valid UTF-8 and passes the check above, but the loader takes a C string and
    // would see the path only up to that byte.
    if (std::size_t nul = path.find('\0'); nul != std::string::npos) {
        return std::unexpected(fmt::format(
            "Could not load the local voice model: A null byte was detected in a user-provided "
            "string. Index: {}",
            nul));
    }

    // Declared before anything is created, so every return below frees what exists by then.
    WhisperSession session(whisper);
    auto context = guarded([&] {
        return whisper.init_from_file_no_state(path.c_str(), transcription_context_params());
    });
    // The value inside is read only when no exception was caught; the message then tells the two
    // failures apart, the exception's text or the fixed one for null.
    if (!context || *context == nullptr) {
        return std::unexpected(
            fmt::format("Could not load the local voice model: {}",
                        context ? std::string(NEW_CONTEXT_FAILED) : context.error()));
    }
    // Handed over before the state is created, so the context is freed if that fails.
    session.m_context = *context;

    auto state = guarded([&] { return whisper.init_state(session.m_context); });
    if (!state || *state == nullptr) {
        return std::unexpected(
            fmt::format("Could not prepare transcription: {}",
                        state ? std::string(NEW_CONTEXT_FAILED) : state.error()));
    }
    session.m_state = *state;

    auto params = guarded([&] { return transcription_params(whisper); });
    if (!params) {
        return std::unexpected(
            fmt::format("Could not transcribe the recording: {}", params.error()));
    }
    // A recording with a rate of 0 ends here, since resampling it gives nothing. Model errors are
    // reported ahead of this one.
    if (samples.empty()) {
        return std::unexpected(
            "Could not transcribe the recording: Input sample buffer was empty.");
    }
    // The library counts in `int`. A longer recording is cut to its first INT_MAX samples, so the
    // count cannot turn negative.
    const int sample_count = static_cast<int>(std::min<std::size_t>(samples.size(), INT_MAX));
    auto result = guarded([&] {
        return whisper.full_with_state(session.m_context, session.m_state, *params, samples.data(),
                                       sample_count);
    });
    if (!result) {
        return std::unexpected(
            fmt::format("Could not transcribe the recording: {}", result.error()));
    }
    if (*result != 0) {
        // The state is already gone, so forgetting the pointer keeps the session from freeing it
        // again. The context is still freed.
        if (*result == STATE_FREED_BY_LIBRARY) {
            session.m_state = nullptr;
        }
        return std::unexpected(fmt::format("Could not transcribe the recording: {}",
                                           whisper_full_error_text(*result)));
    }

    auto transcript = collect_segments(whisper, session.m_state);
    if (!transcript) {
        return std::unexpected(
            fmt::format("Could not read the transcript: {}", transcript.error()));
    }
    return std::string(util::trim_unicode_whitespace(*transcript));
}

}  // namespace vyx_stt
