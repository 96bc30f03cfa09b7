#pragma once

// The "dialog" plugin: native message, open and save dialogs for the page and
// a folder chooser for the application. window.alert and window.confirm are
// left to the webview, whose script dialogs are native message dialogs that
// keep both synchronous.
//
// Commands (arguments as JSON object members):
//   plugin:dialog|message  {message, title?, kind?: "info"|"warning"|"error",
//                           buttons?: "ok"|"ok_cancel"|"yes_no"}
//                          -> true for OK/Yes, false otherwise
//   plugin:dialog|open     {title?, defaultPath?, directory?, multiple?,
//                           filters?: [{name, extensions: [..]}]}
//                          -> null when cancelled; a path; or a list of paths
//                             when `multiple` is true
//   plugin:dialog|save     {title?, defaultPath?, filters?} -> null or a path
// Paths reach the page as UTF-8 with ill-formed bytes replaced by U+FFFD.
//
// Thread safety: pick_folder() may be called from any thread once setup()
// has run; the rest is main-thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "framework/plugin.hpp"
#include "framework/runtime.hpp"
#include "plugins/dialog/native_dialogs.hpp"

namespace framework::plugins {

inline constexpr std::string_view DIALOG_PLUGIN_NAME = "dialog";

// Called exactly once: with the chosen folder, or with nothing when the user
// cancelled or the chooser could not be shown.
using FolderCallback = std::move_only_function<void(std::optional<std::filesystem::path>)>;

class DialogPlugin final : public Plugin {
  public:
    explicit DialogPlugin(std::unique_ptr<NativeDialogs> dialogs);

    [[nodiscard]] std::string_view name() const override { return DIALOG_PLUGIN_NAME; }
    void register_commands(PluginCommands& commands) override;
    Result<void> setup(const AppHandle& app) override;
    // When the app is asked to end, open choosers answer as cancelled, so that
    // nobody who waits for one holds the end up.
    void on_run_event(const AppHandle& app, const RunEvent& event) override;

    // A folder chooser for one folder, created on the main thread. Returns
    // at once; `done` runs later on the main thread (or at once, with
    // nothing, when the main loop has ended).
    void pick_folder(FolderCallback done, FileDialogOptions options = {});

    [[nodiscard]] NativeDialogs& dialogs() { return *m_dialogs; }

  private:
    std::unique_ptr<NativeDialogs> m_dialogs;
    MainThread* m_main = nullptr;
};

}  // namespace framework::plugins
