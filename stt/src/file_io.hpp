#pragma once

// File checks and in-place writes of the speech library, over the shared
// helpers in util/. Errors are the system's text. Thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vyx_stt {

// Creates or truncates the file (mode 0666 less the umask) and writes all of
// `bytes`.
[[nodiscard]] std::expected<void, std::string> write_file_in_place(
    const std::filesystem::path& path,
    std::string_view bytes);

// Whether the path (links followed) names a regular file.
[[nodiscard]] bool names_regular_file(const std::filesystem::path& path);
// Whether the path's metadata (links followed) can be read.
[[nodiscard]] bool metadata_readable(const std::filesystem::path& path);

}  // namespace vyx_stt
