#pragma once

// Small text helpers of the core.

#include <string>
#include <string_view>

namespace framework::detail {

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view text);

// `bytes` as UTF-8, each ill-formed sequence (maximal subpart) replaced by U+FFFD.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

[[nodiscard]] bool ends_with_ascii_nocase(std::string_view text, std::string_view suffix);

}  // namespace framework::detail
