#pragma once

// The dictation status record the commands answer with. Thread-safe.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "dictation.hpp"
#include "dictation/voice_input_compatibility.hpp"

namespace dictation {

struct DictationState {
    bool recording = false;
    bool model_installed = false;
    bool model_verified = false;
    bool test_passed = false;
    bool download_in_progress = false;
    std::string model_name;
    std::uint64_t model_bytes = 0;
    bool supported = false;
    std::string device_summary;
    std::optional<std::string> compatibility_reason;
};

[[nodiscard]] DictationState make_dictation_state(const vyx_stt::DictationStatus& status,
                                                  const VoiceInputCompatibility& compatibility);

// The status first, then the device check; nothing is cached.
[[nodiscard]] DictationState dictation_state(vyx_stt::Dictation& dictation);

// Ten keys in a fixed order; `compatibility_reason` is null when supported.
[[nodiscard]] nlohmann::ordered_json serialize_dictation_state(const DictationState& state);

}  // namespace dictation
