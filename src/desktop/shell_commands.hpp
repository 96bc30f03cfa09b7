#pragma once

// The shell's own commands: version, keep-awake, window drag, and (with their
// plugins) launch at login and the folder chooser. Each takes what the
// dispatcher extracted from the call.
//
// Thread safety: the keep-awake commands lock KeepAwakeState; the rest keep no
// state. set_keep_awake may start a child, so call it on the main thread.

#include <optional>
#include <string>

#include "desktop/keep_awake.hpp"
#include "framework/app_handle.hpp"
#include "framework/context.hpp"
#include "framework/window.hpp"

namespace shell {

// The package version of the application identity as semantic-version text.
[[nodiscard]] std::string app_version(const framework::AppHandle& app);

[[nodiscard]] bool get_keep_awake(const KeepAwakeState& keep_awake);

// Switches keep-awake, rewrites desktop.json and answers whether it is on.
bool set_keep_awake(KeepAwakeState& keep_awake,
                    bool enabled,
                    const std::string& helper,
                    const std::string& state_dir);

// Whether the drag request reached the event loop.
bool start_window_drag(const framework::Window& window);

// Launch at login as the autostart plugin reports it; false when it cannot tell.
[[nodiscard]] bool get_autostart(const framework::AppHandle& app);
// Asks for the change, ignores its outcome and answers the state that holds afterwards.
bool set_autostart(const framework::AppHandle& app, bool enabled);

// Shows the folder chooser and waits for the user: the folder as UTF-8 (ill-formed
// bytes replaced), or nothing when cancelled or the chooser could not be shown.
// Blocks the calling thread; never call it on the main thread.
[[nodiscard]] std::optional<std::string> pick_folder(const framework::AppHandle& app);

}  // namespace shell
