#pragma once

// UTF-8 checks and lossy decoding over byte strings. Thread-safe (pure).

#include <string>
#include <string_view>

namespace util {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Replaces each ill-formed sequence (its maximal subpart) with U+FFFD.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

// Unicode White_Space trimming of valid UTF-8 text.
[[nodiscard]] std::string_view trim_unicode_whitespace(std::string_view text);
[[nodiscard]] std::string_view trim_unicode_whitespace_end(std::string_view text);
[[nodiscard]] bool contains_unicode_whitespace(std::string_view text);

}  // namespace util
