#pragma once

// The backend's window: a WebviewWindow speaking the core's window interface
// and handing its page's command calls to the core.
//
// Main thread only.

#include <webkit2/webkit2.h>

#include <memory>

#include "framework/backend.hpp"
#include "gtk/main_loop.hpp"

namespace framework::gtk {

[[nodiscard]] Result<std::unique_ptr<BackendWindow>> create_gtk_window(MainLoop& loop,
                                                                       WebKitWebContext* context,
                                                                       BackendHost& host,
                                                                       BackendWindowConfig config);

}  // namespace framework::gtk
