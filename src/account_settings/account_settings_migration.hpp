#pragma once

#include <string>
#include <string_view>

#include "account_settings/account_settings.hpp"

namespace shell {

// True for an earlier release's untouched default: the built-in client id and
// cloud origin at the top level and no connection key. Text that is not TOML is false.
[[nodiscard]] bool needs_connection_migration(std::string_view text,
                                              const AccountSettingsDefaults& defaults);

// The connection line in front of the old text, which is kept byte for byte; a
// byte order mark stays the very first thing in the file.
[[nodiscard]] std::string with_connection_line(std::string_view text);

}  // namespace shell
