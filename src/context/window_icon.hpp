#pragma once

#include <cstdint>

namespace context {

inline constexpr std::uint32_t DEFAULT_WINDOW_ICON_WIDTH = 32;
inline constexpr std::uint32_t DEFAULT_WINDOW_ICON_HEIGHT = 32;

// The windows' default icon as straight RGBA rows, made at build time from icons/32x32.png.
extern const std::uint8_t
    DEFAULT_WINDOW_ICON_RGBA[DEFAULT_WINDOW_ICON_WIDTH * DEFAULT_WINDOW_ICON_HEIGHT * 4];

}  // namespace context
