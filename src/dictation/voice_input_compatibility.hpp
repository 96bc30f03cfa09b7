#pragma once

// Whether this machine runs the speech engine as built: 64-bit ARM, or 64-bit
// x86 with AVX2, FMA and F16C (the engine is compiled with them; without them
// it would stop on an illegal instruction). Thread-safe (reads files only).

#include <optional>
#include <string>
#include <string_view>

namespace dictation {

struct VoiceInputCompatibility {
    std::string device_summary;
    bool supported = false;
    std::optional<std::string> compatibility_reason;
};

inline constexpr std::string_view UNSUPPORTED_PROCESSOR_REASON =
    "Voice Input requires a processor with AVX2.";

// What the check reads, so tests can give their own.
struct DeviceFacts {
    std::string machine;                 // uname's machine, e.g. "x86_64"
    std::optional<std::string> cpuinfo;  // /proc/cpuinfo, when readable
    std::string pretty_name;             // PRETTY_NAME of os-release
};

[[nodiscard]] DeviceFacts read_device_facts();

// Whether every x86 feature the engine needs is in a "flags" line.
[[nodiscard]] bool cpuinfo_has_engine_features(std::string_view cpuinfo);

[[nodiscard]] VoiceInputCompatibility voice_input_compatibility(const DeviceFacts& facts);
[[nodiscard]] VoiceInputCompatibility voice_input_compatibility();

}  // namespace dictation
