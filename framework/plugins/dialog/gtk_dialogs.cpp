/*
 * Shows GTK message dialogs and native file choosers without blocking, and reports the result
 * through the caller's callback. The callback travels in a heap-allocated answer owned by the
 * "response" signal's closure: the response handler takes it out and calls it, and the closure's
 * free function calls it as cancelled if no response ever came. Choosers are also kept in a shared
 * set from before they are shown until they respond, which is how cancel_open_choosers finds them.
 */
#include "plugins/dialog/gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <unordered_set>
#include <utility>

namespace framework::plugins {

namespace {

// The window a dialog belongs to: the active one, else any visible one.
GtkWindow* parent_window() {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWindow* active = nullptr;
    GtkWindow* visible = nullptr;
    // Dialogs are skipped so that a new dialog is attached to an application window and not to
    // another dialog. Hidden windows cannot serve as a parent on screen.
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (GTK_IS_DIALOG(window) || !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        if (gtk_window_is_active(window))
            active = window;
        else if (visible == nullptr)
            visible = window;
    }
    // Only the list belongs to the caller; the windows in it stay GTK's.
    g_list_free(toplevels);
    return active != nullptr ? active : visible;
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::error:
            return GTK_MESSAGE_ERROR;
        case MessageKind::info:
            break;
    }
    // Reached for info, and also for a value outside the enum.
    return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_type(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::ok_cancel:
            return GTK_BUTTONS_OK_CANCEL;
        case MessageButtons::yes_no:
            return GTK_BUTTONS_YES_NO;
        case MessageButtons::ok:
            break;
    }
    return GTK_BUTTONS_OK;
}

struct MessageAnswer {
    std::move_only_function<void(bool)> done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* answer = static_cast<MessageAnswer*>(data);
    // The callback is taken out before it runs. Destroying the dialog below releases the closure,
    // and free_message_answer would report a second answer if `done` were still set.
    if (answer->done) {
        auto done = std::move(answer->done);
        // A moved-from move_only_function is not guaranteed to be empty, so it is cleared
        // explicitly for the later check.
        answer->done = nullptr;
        // Cancel, No and closing the window (GTK_RESPONSE_DELETE_EVENT) all come out as false.
        done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Frees the closure when the dialog goes; a dialog destroyed unanswered
// counts as cancelled.
void free_message_answer(gpointer data, GClosure*) {
    auto* answer = static_cast<MessageAnswer*>(data);
    if (answer->done)
        answer->done(false);
    delete answer;
}

GtkFileChooserAction chooser_action(FileDialogMode mode) {
    switch (mode) {
        case FileDialogMode::open_folders:
            return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case FileDialogMode::save:
            return GTK_FILE_CHOOSER_ACTION_SAVE;
        case FileDialogMode::open_files:
            break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        // "png" becomes the pattern "*.png". A filter without extensions gets no pattern and so
        // matches no file.
        for (const std::string& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
    }
}

void apply_default_path(GtkFileChooser* chooser,
                        FileDialogMode mode,
                        const std::filesystem::path& path) {
    // With an error code the check does not throw: a missing or unreadable path counts as no
    // folder and is handled as a file below.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // The suggested file need not exist, so folder and name are set apart: "/tmp/a.txt" starts in
    // "/tmp" with "a.txt" filled in, while a bare "a.txt" sets only the name.
    if (mode == FileDialogMode::save) {
        if (path.has_parent_path())
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        return;
    }
    gtk_file_chooser_set_filename(chooser, path.c_str());
}

// The choosers that have not answered yet.
using OpenChoosers = std::unordered_set<GtkNativeDialog*>;

struct PathsAnswer {
    std::move_only_function<void(std::vector<std::filesystem::path>)> done;
    // Shared with GtkDialogs, so a chooser that responds after that object is gone can still
    // remove itself from the set.
    std::shared_ptr<OpenChoosers> open;
};

std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> paths;
    // Both the list and its strings belong to the caller, hence the full free after the names are
    // copied into paths.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next)
        paths.emplace_back(static_cast<const char*>(item->data));
    g_slist_free_full(names, g_free);
    return paths;
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* answer = static_cast<PathsAnswer*>(data);
    std::vector<std::filesystem::path> paths;
    // Any other response leaves the list empty, which callers read as cancelled. The names are
    // read here, while the chooser is still referenced.
    if (response == GTK_RESPONSE_ACCEPT)
        paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    // Removed before the callback runs, so a callback that leads to cancel_open_choosers does not
    // make this chooser respond again.
    answer->open->erase(dialog);
    if (answer->done) {
        auto done = std::move(answer->done);
        answer->done = nullptr;
        done(std::move(paths));
    }
    // The reference taken when the chooser was made; the closure goes with it.
    g_object_unref(dialog);
}

void free_paths_answer(gpointer data, GClosure*) {
    auto* answer = static_cast<PathsAnswer*>(data);
    // Still set only when the chooser went away without a response; after a response just the
    // memory is left to free.
    if (answer->done)
        answer->done({});
    delete answer;
}

class GtkDialogs final : public NativeDialogs {
  public:
    void show_message(MessageDialogOptions options,
                      std::move_only_function<void(bool)> done) override {
        // The message goes through "%s", so text such as "50% done" is shown as written and not
        // read as a format string.
        GtkWidget* dialog = gtk_message_dialog_new(
            parent_window(),
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            message_type(options.kind), buttons_type(options.buttons), "%s",
            options.message.c_str());
        if (!options.title.empty())
            gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
        // From here the closure owns the answer and frees it through free_message_answer when the
        // dialog is destroyed, so nothing else may delete it.
        g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                              new MessageAnswer{std::move(done)}, &free_message_answer,
                              static_cast<GConnectFlags>(0));
        gtk_widget_show(dialog);
    }

    void choose_paths(
        FileDialogMode mode,
        FileDialogOptions options,
        std::move_only_function<void(std::vector<std::filesystem::path>)> done) override {
        // Null for the title and the two button labels lets GTK use its own texts.
        GtkFileChooserNative* chooser =
            gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(),
                                        parent_window(), chooser_action(mode), nullptr, nullptr);
        GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        gtk_file_chooser_set_select_multiple(as_chooser,
                                             options.multiple && mode != FileDialogMode::save);
        // GTK then asks the user before it accepts the name of an existing file.
        if (mode == FileDialogMode::save)
            gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
        add_filters(as_chooser, options.filters);
        if (options.default_path)
            apply_default_path(as_chooser, mode, *options.default_path);
        g_signal_connect_data(chooser, "response", G_CALLBACK(on_chooser_response),
                              new PathsAnswer{std::move(done), m_open_choosers}, &free_paths_answer,
                              static_cast<GConnectFlags>(0));
        // Entered before the chooser is shown, so that a response always finds the entry to erase
        // and no pointer to a released chooser stays behind.
        m_open_choosers->insert(GTK_NATIVE_DIALOG(chooser));
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    }

    void cancel_open_choosers() override {
        // Works on a copy, because every response erases its chooser from the shared set and would
        // invalidate an iterator over it.
        const OpenChoosers open = *m_open_choosers;
        for (GtkNativeDialog* chooser : open) {
            // Hiding a native dialog emits no response, so the cancel is emitted by hand; it runs
            // on_chooser_response, which answers with no paths and drops the chooser's reference.
            gtk_native_dialog_hide(chooser);
            g_signal_emit_by_name(chooser, "response", GTK_RESPONSE_CANCEL);
        }
    }

  private:
    std::shared_ptr<OpenChoosers> m_open_choosers = std::make_shared<OpenChoosers>();
};

}  // namespace

std::unique_ptr<NativeDialogs> make_gtk_dialogs() {
    return std::make_unique<GtkDialogs>();
}

}  // namespace framework::plugins
