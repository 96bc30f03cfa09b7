/*
 * Serves the page's message, open and save commands and the application's folder requests through
 * one NativeDialogs object. A command handler parses its arguments, finds the plugin through the
 * app and starts a dialog whose callback holds the responder, so the reply is sent when the dialog
 * answers. pick_folder instead posts to the main thread that setup stored, and OnceFolderCallback
 * carries the caller's callback through the posted task into the chooser's. Exit events cancel the
 * open choosers.
 */
#include "plugins/dialog/dialog_plugin.hpp"

#include <cassert>

#include "framework/app.hpp"
#include "framework/app_handle.hpp"
#include "plugins/dialog/dialog_args.hpp"

namespace framework::plugins {

namespace {

// Calls the folder callback once: with the answer, or with nothing when it is
// dropped unanswered (the main loop ended before the chooser was shown).
class OnceFolderCallback {
  public:
    explicit OnceFolderCallback(FolderCallback done) : m_done(std::move(done)) {}
    OnceFolderCallback(OnceFolderCallback&& other) noexcept : m_done(std::move(other.m_done)) {
        // A moved-from optional still holds a value, so without this reset the source's destructor
        // would go on to call an emptied callback.
        other.m_done.reset();
    }
    OnceFolderCallback& operator=(OnceFolderCallback&&) = delete;
    ~OnceFolderCallback() { answer(std::nullopt); }

    void answer(std::optional<std::filesystem::path> folder) {
        if (!m_done)
            return;
        // The callback leaves the member before it runs, so a nested answer or the later
        // destructor finds nothing to call.
        FolderCallback done = std::move(*m_done);
        m_done.reset();
        done(std::move(folder));
    }

  private:
    std::optional<FolderCallback> m_done;
};

DialogPlugin* plugin_of(const CommandCall& call) {
    return call.app.plugin<DialogPlugin>();
}

void message_command(CommandCall call) {
    auto options = message_options(call);
    if (!options)
        return call.responder.reject(options.error());
    DialogPlugin* plugin = plugin_of(call);
    if (plugin == nullptr)
        return call.responder.reject("the dialog plugin is not registered");
    plugin->dialogs().show_message(
        std::move(*options),
        [responder = call.responder](bool accepted) { responder.resolve(accepted); });
}

void file_command(CommandCall call, Result<FileRequest> request) {
    if (!request)
        return call.responder.reject(request.error());
    DialogPlugin* plugin = plugin_of(call);
    if (plugin == nullptr)
        return call.responder.reject("the dialog plugin is not registered");
    // Saving yields at most one path, so `multiple` with save still answers with a single path,
    // while `multiple` with open_files or open_folders answers with a list.
    const bool as_list = request->options.multiple && request->mode != FileDialogMode::save;
    plugin->dialogs().choose_paths(
        request->mode, std::move(request->options),
        [responder = call.responder, as_list](std::vector<std::filesystem::path> paths) {
            responder.resolve(paths_answer(paths, as_list));
        });
}

}  // namespace

DialogPlugin::DialogPlugin(std::unique_ptr<NativeDialogs> dialogs) : m_dialogs(std::move(dialogs)) {
    assert(m_dialogs && "the dialog plugin needs native dialogs");
}

void DialogPlugin::register_commands(PluginCommands& commands) {
    commands.add("message", &message_command);
    commands.add("open", [](CommandCall call) {
        // Parsed in a statement of its own, because the next one moves `call` away.
        auto request = open_request(call);
        file_command(std::move(call), std::move(request));
    });
    commands.add("save", [](CommandCall call) {
        auto request = save_request(call);
        file_command(std::move(call), std::move(request));
    });
}

Result<void> DialogPlugin::setup(const AppHandle& app) {
    m_main = &app.main_thread();
    return {};
}

void DialogPlugin::on_run_event(const AppHandle&, const RunEvent& event) {
    if (event.kind == RunEventKind::exit_requested || event.kind == RunEventKind::exit)
        m_dialogs->cancel_open_choosers();
}

void DialogPlugin::pick_folder(FolderCallback done, FileDialogOptions options) {
    OnceFolderCallback once(std::move(done));
    if (m_main == nullptr)
        return;  // not set up: answers nothing through the destructor
    // With one folder at most, paths.front() below is the whole answer.
    options.multiple = false;
    // The task uses the plugin itself, so the plugin must still exist when the main thread runs
    // it. The lambda is mutable because it moves `once` and `options` on into the chooser call.
    m_main->post([this, once = std::move(once), options = std::move(options)]() mutable {
        m_dialogs->choose_paths(
            FileDialogMode::open_folders, std::move(options),
            [once = std::move(once)](std::vector<std::filesystem::path> paths) mutable {
                if (paths.empty())
                    once.answer(std::nullopt);
                else
                    once.answer(std::move(paths.front()));
            });
    });
}

}  // namespace framework::plugins
