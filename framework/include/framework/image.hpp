#pragma once

#include <cstdint>
#include <span>

namespace framework {

// An RGBA image (4 bytes a pixel: red, green, blue, alpha) that borrows its
// pixels; they usually sit in the program's constant data and must outlive
// every window or tray icon that shows them.
struct Image {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] bool is_valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

}  // namespace framework
