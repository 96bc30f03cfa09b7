#pragma once

// The model file's check (size and SHA-256) and the verification marker that
// binds a passed check to the file's modification time. Thread-safe; every
// call blocks on the file system.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model_settings.hpp"

namespace vyx_stt {

__extension__ typedef unsigned __int128 Millis128;

inline constexpr std::size_t VERIFY_READ_BYTES = 131072;

[[nodiscard]] std::expected<void, std::string> verify_model_file(const std::filesystem::path& path,
                                                                 const ModelSpec& spec);

// Modification time in milliseconds since the Unix epoch; nothing when the
// metadata cannot be read or the time lies before the epoch.
[[nodiscard]] std::optional<Millis128> model_modified_millis(const std::filesystem::path& path);

[[nodiscard]] std::expected<void, std::string> write_verification_marker(
    const std::filesystem::path& model_path,
    const std::filesystem::path& marker_path,
    const ModelSpec& spec);

// Whether the marker text vouches for a model with this modification time.
[[nodiscard]] bool marker_matches(std::string_view marker,
                                  std::string_view expected_sha256,
                                  std::optional<Millis128> modified);

// "+"? digits, at most 128 bits.
[[nodiscard]] std::optional<Millis128> parse_marker_millis(std::string_view text);

[[nodiscard]] std::string millis_to_string(Millis128 value);

// The model path with its last extension replaced, e.g. "bin.part".
[[nodiscard]] std::filesystem::path with_extension(const std::filesystem::path& model_path,
                                                   std::string_view extension);

}  // namespace vyx_stt
