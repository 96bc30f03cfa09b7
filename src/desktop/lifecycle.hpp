#pragma once

// What the running application does when it ends, is reopened, when a tray
// item is chosen and when a second copy is launched.
//
// Thread safety: handle_run_event and handle_menu_event run on the main
// thread; show_main_window and end_children may be called from any thread.

#include <string>
#include <string_view>
#include <vector>

#include "framework/app.hpp"
#include "framework/tray.hpp"

namespace shell {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view OPEN_SETTINGS_SCRIPT =
    "window.dispatchEvent(new CustomEvent('helpmate:open-settings'))";
inline constexpr int QUIT_EXIT_CODE = 0;

void handle_run_event(const framework::AppHandle& app, const framework::RunEvent& event);

// Kills the agent server, then the keep-awake helper, each unless already
// reaped, without waiting; a second call finds nothing left to do.
void end_children(const framework::AppHandle& app);

// Un-minimises, shows and focuses window "main" when it exists; failures are ignored.
void show_main_window(const framework::AppHandle& app);

void handle_menu_event(const framework::AppHandle& app, const framework::MenuEvent& event);

// A second launch: its arguments and working directory are not used.
void on_second_instance(const framework::AppHandle& app,
                        const std::vector<std::string>& args,
                        const std::string& cwd);

}  // namespace shell
