/*
 * Small command bodies over the application context, the keep-awake state and a window, each
 * handing back a plain value.
 */
#include "shell_commands.hpp"

namespace shell {

std::string app_version(const framework::AppHandle& app) {
    return app.context().package.version.to_string();
}

bool get_keep_awake(const KeepAwakeState& keep_awake) {
    return keep_awake.active();
}

bool set_keep_awake(KeepAwakeState& keep_awake,
                    bool enabled,
                    const std::string& helper,
                    const std::string& state_dir) {
    return keep_awake.set(enabled, helper, state_dir);
}

// A failed drag request comes back as false; the error's details are dropped.
bool start_window_drag(const framework::Window& window) {
    return window.start_dragging().has_value();
}

}  // namespace shell
