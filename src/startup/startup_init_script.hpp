#pragma once

// The page-globals script that tells the page where the agent server is. Thread-safe (pure).

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view PAGE_PLATFORM = "linux";
inline constexpr bool NATIVE_APPLE_AUTH = false;

// A double-quoted script string literal of valid UTF-8 text: quote, backslash
// and the four common controls get their short escapes; combining marks and
// invisible or unassigned characters (but not the blank) become "\u{hex}";
// everything else stays as it is.
[[nodiscard]] std::string literal_form(std::string_view text);

[[nodiscard]] std::string build_init_script(uint16_t port,
                                            std::string_view api_token,
                                            std::string_view os_version);

}  // namespace shell
