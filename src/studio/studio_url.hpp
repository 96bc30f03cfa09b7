#pragma once

// The creation studio's address: http://127.0.0.1:PORT/?token=TOKEN and
// nothing else, and the guard that keeps its window on that origin.
//
// Thread safety: pure functions; any thread.

#include <string_view>

#include "framework/result.hpp"
#include "framework/window.hpp"
#include "url/url.hpp"

namespace studio {

inline constexpr const char* INVALID_STUDIO_ADDRESS = "Invalid studio address";
inline constexpr std::size_t TOKEN_MIN_BYTES = 20;
inline constexpr std::size_t TOKEN_MAX_BYTES = 256;

// The parsed, normalised address, or INVALID_STUDIO_ADDRESS.
[[nodiscard]] framework::Result<url::Url> validated_url(std::string_view text);

// Whether a navigation to `target` stays on the studio's origin.
[[nodiscard]] bool studio_navigation_guard(const url::Url& studio, std::string_view target);

// The guard as the window's navigation handler, holding its own copy of the origin.
[[nodiscard]] framework::NavigationHandler navigation_handler_for(url::Url studio);

}  // namespace studio
