#pragma once

// What the backend reports about windows, monitors and the pointer, in
// physical (device) pixels.
//
// Thread safety: plain values.

#include <cstdint>
#include <optional>
#include <string>

namespace framework {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct PhysicalRect {
    PhysicalPosition position;
    PhysicalSize size;

    [[nodiscard]] bool contains(double x, double y) const {
        return x >= position.x && y >= position.y && x < position.x + double(size.width) &&
               y < position.y + double(size.height);
    }
};

struct MonitorInfo {
    std::optional<std::string> name;
    PhysicalRect bounds;
    // The part not taken by panels and docks.
    PhysicalRect work_area;
    double scale_factor = 1;
    bool primary = false;
};

struct WindowGeometry {
    // The client area (where the webview draws) and the whole window with its frame.
    PhysicalRect inner;
    PhysicalRect outer;
    double scale_factor = 1;
};

struct WindowTraits {
    bool fullscreen = false;
    bool decorated = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool enabled = true;
    bool always_on_top = false;
};

enum class Theme { light, dark };

}  // namespace framework
