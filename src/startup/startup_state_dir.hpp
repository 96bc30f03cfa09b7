#pragma once

// The per-user state directory. Reads the process environment; call
// default_state_dir_env only before any other thread exists.

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view STATE_DIR_ENV = "HELPMATE_STATE_DIR";
inline constexpr std::string_view BUNDLE_IDENTIFIER = "com.lumora.brimly.tessaro";

// HELPMATE_STATE_DIR when present and valid UTF-8 (even empty), else
// HOME (or ".") joined with ".config" and "helpmate". Creates nothing.
[[nodiscard]] std::string state_dir();

// The directory start-up names when HELPMATE_STATE_DIR is absent: the XDG data
// home when it is absolute, else HOME (or ".") with ".local/share", then the
// bundle identifier. Null pointers stand for absent variables.
[[nodiscard]] std::string default_state_dir_for(const char* home, const char* xdg_data_home);

// Sets HELPMATE_STATE_DIR to the default when it is absent; any present value,
// empty or not UTF-8, is left alone.
void default_state_dir_env();

}  // namespace shell
