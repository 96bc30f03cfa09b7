#pragma once

// The GTK 3 / WebKitGTK 4.1 backend: the GLib main loop, windows with one
// webview each, the local-content scheme and the page's command channel.
//
// Thread safety: see framework/backend.hpp (post and is_main_thread from any
// thread, everything else on the main thread).

#include <memory>

#include "framework/backend.hpp"

namespace framework {

// The backend for this desktop. initialize() fails when no display can be
// opened.
[[nodiscard]] std::unique_ptr<Backend> make_gtk_backend();

}  // namespace framework
