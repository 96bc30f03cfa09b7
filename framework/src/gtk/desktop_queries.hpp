#pragma once

// What the GTK desktop tells about monitors, the pointer, windows and images,
// in the core's physical-pixel terms, and the popup menu of a window.
//
// Main thread only, except decode_image_bytes (any thread).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/backend.hpp"

namespace framework::gtk {

[[nodiscard]] Result<std::vector<MonitorInfo>> list_monitors();
[[nodiscard]] Result<PhysicalPosition> pointer_position();
[[nodiscard]] Result<DecodedImage> decode_image_bytes(std::span<const std::uint8_t> bytes);

[[nodiscard]] WindowGeometry window_geometry(::GtkWindow* window, WebKitWebView* webview);
[[nodiscard]] WindowTraits window_traits(::GtkWindow* window);
[[nodiscard]] Theme window_theme(::GtkWindow* window);
void toggle_inspector(WebKitWebView* webview);

// Builds a menu attached to `window` (destroyed with it, or by the next popup
// of the same window) and opens it at the pointer.
Result<void> popup_menu_at_pointer(::GtkWindow* window,
                                   const Menu& menu,
                                   std::function<void(const std::string&)> on_choice);

}  // namespace framework::gtk
