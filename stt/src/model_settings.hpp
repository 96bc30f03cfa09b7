#pragma once

// The one speech model dictation uses, as fixed by the build.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyx_stt {

inline constexpr std::string_view DEFAULT_MODEL_NAME = "Whisper Base English (local)";
inline constexpr std::uint64_t DEFAULT_MODEL_BYTES = 147964211;
extern const std::string_view DEFAULT_MODEL_URL;
extern const std::string_view DEFAULT_MODEL_SHA256;

inline constexpr std::string_view MODEL_FILE_NAME = "ggml-base.en.bin";

// The model file that counts as valid: its address, exact size and digest.
struct ModelSpec {
    std::string url;
    std::uint64_t bytes = 0;
    std::string sha256;
};

[[nodiscard]] ModelSpec default_model_spec();

struct DownloadLimits {
    std::chrono::milliseconds connect_timeout{30000};
    // The longest wait for data on the connection.
    std::chrono::milliseconds read_timeout{30000};
    long max_redirects = 5;
};

}  // namespace vyx_stt
