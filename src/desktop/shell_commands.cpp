/*
 * Answers the shell's commands by passing them to the keep-awake state, the window or a plugin.
 * Plugins are looked up on each call, and a missing one gives false or no folder instead of an
 * error.
 */
#include "desktop/shell_commands.hpp"

#include <future>
#include <memory>

#include "plugins/autostart/autostart_plugin.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "util/utf8.hpp"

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

bool start_window_drag(const framework::Window& window) {
    return window.start_dragging().has_value();
}

bool get_autostart(const framework::AppHandle& app) {
    auto* autostart = app.plugin<framework::plugins::AutostartPlugin>();
    if (autostart == nullptr)
        return false;
    // An error from the plugin also reads as off.
    return autostart->is_enabled().value_or(false);
}

bool set_autostart(const framework::AppHandle& app, bool enabled) {
    // The change may fail, so the answer is read back from the plugin and not taken from the
    // request.
    if (auto* autostart = app.plugin<framework::plugins::AutostartPlugin>())
        (void)(enabled ? autostart->enable() : autostart->disable());
    return get_autostart(app);
}

std::optional<std::string> pick_folder(const framework::AppHandle& app) {
    auto* dialog = app.plugin<framework::plugins::DialogPlugin>();
    if (dialog == nullptr)
        return std::nullopt;
    // A std::promise can only be moved; behind a shared pointer, the callback that holds it stays
    // copyable, as a std::function would require.
    auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
    auto chosen = answer->get_future();
    dialog->pick_folder([answer](std::optional<std::filesystem::path> folder) {
        answer->set_value(std::move(folder));
    });
    std::optional<std::filesystem::path> folder;
    try {
        folder = chosen.get();
    } catch (const std::future_error&) {
        // The callback was dropped without an answer: the same as cancelling.
    }
    if (!folder)
        return std::nullopt;
    // A path's native bytes need not be UTF-8, hence the lossy conversion.
    return util::utf8_lossy(folder->native());
}

}  // namespace shell
