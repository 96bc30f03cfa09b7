/*
 * Parses a three-part version into numbers that compare in order. The text is cut at its dots, the
 * part count is checked, then each part is converted from left to right, and the first bad one
 * picks the error.
 */
#include "updates/release_version.hpp"

#include <array>
#include <optional>
#include <vector>

namespace updates {
namespace {

// Empty parts are kept: "1..2" yields "1", "" and "2", and the empty part then fails conversion.
// The views point into `text`.
std::vector<std::string_view> split_at_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

std::optional<uint32_t> parse_u32(std::string_view part) {
    if (part.starts_with('+'))
        part.remove_prefix(1);
    // Catches an empty part as well as a lone "+".
    if (part.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // At most 4294967295 * 10 + 9 is reached before the range check, which 64 bits hold
        // easily.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::expected<ReleaseVersion, std::string> parse_release_version(std::string_view text) {
    auto parts = split_at_dots(text);
    if (parts.size() != 3)
        return std::unexpected("The release version is invalid.");

    static constexpr std::array<const char*, 3> errors = {
        "Invalid major version", "Invalid minor version", "Invalid patch version"};
    std::array<uint32_t, 3> numbers{};
    for (size_t i = 0; i < 3; ++i) {
        auto number = parse_u32(parts[i]);
        if (!number)
            return std::unexpected(errors[i]);
        numbers[i] = *number;
    }
    return ReleaseVersion{numbers[0], numbers[1], numbers[2]};
}

}  // namespace updates
