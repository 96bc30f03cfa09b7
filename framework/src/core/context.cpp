/*
 * Parses a semantic version into its parts and writes it back as text. Parsing peels from the
 * right: build metadata after the first '+', then the pre-release after the first '-', and finally
 * three numbers split at the dots. A failure in any part fails the whole parse, with an error
 * quoting the full original text.
 */
#include "framework/context.hpp"

#include <fmt/format.h>

#include <charconv>

namespace framework {

namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Requires non-empty identifiers separated by dots: "rc.1" passes, while "rc..1" and "rc." fail on
// their empty part.
bool valid_identifiers(std::string_view text) {
    if (text.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // For the last identifier dot is npos, and the resulting oversized count is cut by substr
        // to the end of the text.
        const std::string_view part = text.substr(start, dot - start);
        if (part.empty())
            return false;
        for (char c : part)
            if (!is_identifier_char(c))
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view whole) {
    std::uint64_t value = 0;
    const bool leading_zero = text.size() > 1 && text.front() == '0';
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so the end check is what
    // rejects "1x". "0" is valid but "01" is not, and a number beyond 64 bits fails through the
    // error code.
    if (text.empty() || leading_zero || error != std::errc() || end != text.data() + text.size())
        return fail(fmt::format("invalid version {:?}", std::string(whole)));
    return value;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
    const std::string_view whole = text;
    SemVer version;
    // The '+' must be handled before the '-', since metadata may contain hyphens. In "1.2.3+a-b"
    // the other order would take "b" as a pre-release.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        version.build_metadata = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
        if (!valid_identifiers(version.build_metadata))
            return fail(fmt::format("invalid version {:?}", std::string(whole)));
    }
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (!valid_identifiers(version.pre_release))
            return fail(fmt::format("invalid version {:?}", std::string(whole)));
    }
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos)
        return fail(fmt::format("invalid version {:?}", std::string(whole)));
    auto major = parse_number(text.substr(0, first), whole);
    auto minor = parse_number(text.substr(first + 1, second - first - 1), whole);
    auto patch = parse_number(text.substr(second + 1), whole);
    if (!major || !minor || !patch)
        return fail(fmt::format("invalid version {:?}", std::string(whole)));
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::string SemVer::to_string() const {
    std::string text = fmt::format("{}.{}.{}", major, minor, patch);
    if (!pre_release.empty())
        text += "-" + pre_release;
    if (!build_metadata.empty())
        text += "+" + build_metadata;
    return text;
}

}  // namespace framework
