#pragma once

#include "framework/acl.hpp"

namespace context {

// The window the capability applies to.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The framework's and its three plugins' permissions: 13 manifests, 349 permissions
// over 172 commands. Every command has an "allow-" and a "deny-" permission.
[[nodiscard]] framework::PermissionCatalogue permission_catalogue();

// The application's one capability: the main window's local content may use the default
// sets of the framework, launch at login, dialogs and the opener, plus the few window
// operations its own title bar needs.
[[nodiscard]] framework::AppCapability app_capability();

}  // namespace context
