#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace updates {

// MAJOR.MINOR.PATCH, compared part by part.
struct ReleaseVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;

    auto operator<=>(const ReleaseVersion&) const = default;
};

// Exactly three dot-separated unsigned 32-bit decimal parts, each with an
// optional leading "+". No pre-release or build suffix.
[[nodiscard]] std::expected<ReleaseVersion, std::string> parse_release_version(
    std::string_view text);

}  // namespace updates
