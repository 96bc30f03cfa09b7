#pragma once

// NativeDialogs for GTK 3: GtkMessageDialog for messages, GtkFileChooserNative
// (the desktop's portal chooser where there is one) for files and folders.
// Dialogs are modal to the application's active window and never block the
// main loop while they are open.
//
// Thread safety: main thread only, like NativeDialogs.

#include <memory>

#include "plugins/dialog/native_dialogs.hpp"

namespace framework::plugins {

[[nodiscard]] std::unique_ptr<NativeDialogs> make_gtk_dialogs();

}  // namespace framework::plugins
