#pragma once

// The desktop's own dialogs as the dialog plugin asks for them. The GTK
// implementation is make_gtk_dialogs() (gtk_dialogs.hpp); tests use a fake.
//
// Thread safety: every member runs on the main thread, and so does every
// `done` callback. Each callback is called exactly once.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace framework::plugins {

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, ok_cancel, yes_no };

struct MessageDialogOptions {
    std::string message;
    std::string title;  // empty: none
    MessageKind kind = MessageKind::info;
    MessageButtons buttons = MessageButtons::ok;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot: "png"
};

enum class FileDialogMode { open_files, open_folders, save };

struct FileDialogOptions {
    std::string title;  // empty: the desktop's own
    // A folder to start in, or (when saving) a suggested file.
    std::optional<std::filesystem::path> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
};

class NativeDialogs {
  public:
    virtual ~NativeDialogs() = default;

    // `done` gets true for OK or Yes, false for Cancel, No or a closed dialog.
    virtual void show_message(MessageDialogOptions options,
                              std::move_only_function<void(bool accepted)> done) = 0;
    // `done` gets the chosen paths; none when the user cancelled.
    virtual void choose_paths(
        FileDialogMode mode,
        FileDialogOptions options,
        std::move_only_function<void(std::vector<std::filesystem::path>)> done) = 0;
    // Closes every file chooser still open, each answering as cancelled: a
    // thread may be waiting for it, and the app is ending.
    virtual void cancel_open_choosers() {}
};

}  // namespace framework::plugins
