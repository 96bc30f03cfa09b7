#pragma once

// The tray icon on this desktop: an AppIndicator (StatusNotifierItem) with
// the menu attached. The icon is written as a PNG into a private temporary
// folder for the tray host to read; the tooltip becomes the indicator's
// title. A desktop with neither a StatusNotifier host nor a system tray
// shows no icon; the application runs on without it.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "framework/backend.hpp"

namespace framework::gtk {

class GtkTray : public BackendTray {
  public:
    // The labels of the attached GTK menu, in order.
    [[nodiscard]] virtual std::vector<std::string> menu_labels_for_testing() const = 0;
    // Activates the GTK menu item with `id`, as a click would; false when absent.
    virtual bool activate_for_testing(const std::string& id) = 0;
};

[[nodiscard]] Result<std::unique_ptr<GtkTray>> create_gtk_tray(BackendTrayConfig config);

}  // namespace framework::gtk
