#pragma once

// Transcription of one finished recording with whisper.cpp: the model is
// loaded for the call and freed after it. Thread-safe; concurrent calls each
// load their own context.

#include <whisper.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "recording.hpp"

namespace vyx_stt {

// The whisper.cpp entry points transcription uses, so tests can stand in for
// the library's failure paths.
struct WhisperApi {
    whisper_context* (*init_from_file_no_state)(const char* path, whisper_context_params params);
    whisper_state* (*init_state)(whisper_context* context);
    whisper_full_params (*full_default_params)(whisper_sampling_strategy strategy);
    int (*full_with_state)(whisper_context* context,
                           whisper_state* state,
                           whisper_full_params params,
                           const float* samples,
                           int sample_count);
    int (*n_segments)(whisper_state* state);
    const char* (*segment_text)(whisper_state* state, int segment);
    void (*free_state)(whisper_state* state);
    void (*free_context)(whisper_context* context);
};

// The linked library, with its logging silenced.
[[nodiscard]] const WhisperApi& whisper_library();

// A model file of any size but `expected_model_bytes` is never handed to the
// loader: truncated files can abort the process inside whisper.cpp.
[[nodiscard]] std::expected<std::string, std::string> transcribe_recording(
    const Recording& recording,
    const std::filesystem::path& model_path,
    std::uint64_t expected_model_bytes,
    const WhisperApi& whisper = whisper_library());

// The description of a nonzero result of `whisper_full_with_state`.
[[nodiscard]] std::string whisper_full_error_text(int code);

[[nodiscard]] whisper_context_params transcription_context_params();
[[nodiscard]] whisper_full_params transcription_params(const WhisperApi& whisper);

}  // namespace vyx_stt
