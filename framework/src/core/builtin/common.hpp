#pragma once

// Helpers shared by the framework's own command families.
//
// Commands this platform gives no meaning check their arguments, succeed,
// change nothing and answer null (a query answers null too). They are:
//   window: activity_name, scene_identifier (mobile only)
//   menu: set_as_windows_menu_for_nsapp, set_as_help_menu_for_nsapp (macOS roles)
//   app: register_listener, remove_listener (events of mobile plugins);
//        bundle_type answers null: the program is not run from a package bundle
//   tray: set_icon_as_template, set_temp_dir_path, set_show_menu_on_left_click
//        keep the value and change nothing (the indicator draws and opens as it likes)
// The menus a page sets with set_as_app_menu / set_as_window_menu are kept and
// answered back; the windows are frameless and draw no menu bar. A backend that
// lacks a facility (monitors, pointer, image decoding, popup menus) fails with
// BackendWindow::NOT_AVAILABLE_TEXT.

#include <string_view>
#include <utility>

#include "core/app_core.hpp"
#include "framework/command.hpp"
#include "framework/extract.hpp"
#include "framework/plugin.hpp"
#include "framework/window_info.hpp"

namespace framework::detail {

// Runs `body` and answers the call with its outcome.
template <typename Body>
CommandHandler answering(Body body) {
    return [body = std::move(body)](CommandCall call) { call.responder.respond(body(call)); };
}

inline Result<Json> to_json(Result<void> outcome) {
    if (!outcome)
        return fail(std::move(outcome.error()));
    return Json(nullptr);
}

template <typename T>
Result<Json> to_json(Result<T> outcome) {
    if (!outcome)
        return fail(std::move(outcome.error()));
    return Json(std::move(*outcome));
}

// The window named by the optional `label` argument, else the caller's.
Result<Window> target_window(const CommandCall& call);

// Runs `op` on the backend window of `label` on the main thread.
template <typename T, typename Op>
Result<T> on_backend_window(const CommandCall& call, const std::string& label, Op op) {
    auto& core = call.app.core();
    auto outcome = post_and_wait(core->backend(), [&]() -> Result<T> {
        BackendWindow* window = core->find_window(label);
        if (window == nullptr)
            return fail("window not found");
        return op(*window);
    });
    if (!outcome)
        return fail(std::move(outcome.error()));
    return std::move(*outcome);
}

// Registers a command that has no meaning on this platform: null, nothing done.
void add_unsupported(CommandRegistry& registry, std::string_view plugin, std::string_view name);

Json to_json(const PhysicalPosition& position);
Json to_json(const PhysicalSize& size);
Json to_json(const MonitorInfo& monitor);

void register_window_query_commands(CommandRegistry& registry);
void register_webview_commands(CommandRegistry& registry);
void register_app_extra_commands(CommandRegistry& registry);
void register_path_commands(CommandRegistry& registry);
void register_resource_commands(CommandRegistry& registry);

}  // namespace framework::detail
