#pragma once

// Pieces shared by the URL parser's files; not for use outside url/.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

// A set of bytes to percent-encode. Every set holds all bytes above 0x7E, so encoding the
// bytes of a UTF-8 sequence one by one is the same as encoding its code point.
using EncodeSet = std::array<bool, 256>;

enum class EncodeSetName { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

[[nodiscard]] const EncodeSet& encode_set(EncodeSetName name);

// Appends `input` to `out`, percent-encoding the bytes in `set`.
void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set);
void append_percent_encoded(std::string& out, char c, const EncodeSet& set);

// Replaces each "%XY" (hex) by its byte; a "%" without two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view input);

// Returns `input` with every ill-formed UTF-8 sequence replaced by U+FFFD, the way a
// browser's UTF-8 decoder does it. Well-formed input comes back unchanged.
[[nodiscard]] std::string to_well_formed_utf8(std::string_view input);
[[nodiscard]] bool is_well_formed_utf8(std::string_view input);

enum class HostKind { Special, Opaque };

// Parses a host and returns it serialised ("example.com", "127.0.0.1", "[::1]" or an
// opaque host), or std::nullopt when it is not a valid host.
[[nodiscard]] std::optional<std::string> parse_host(std::string_view input, HostKind kind);

// The default port of a special scheme; std::nullopt for "file" and non-special schemes.
[[nodiscard]] std::optional<uint16_t> default_port(std::string_view scheme);
[[nodiscard]] bool is_special_scheme(std::string_view scheme);

inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline int hex_value(char c) {
    if (is_ascii_digit(c)) {
        return c - '0';
    }
    return ascii_lower(c) - 'a' + 10;
}

}  // namespace url::detail
