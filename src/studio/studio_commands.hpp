#pragma once

// The creation-studio window: opened on a validated address only, reused
// while it shows the same origin, rebuilt otherwise; only the main window may
// open or close it.
//
// Thread safety: any thread; window requests go through the event loop.
// open_creation_studio waits for the main thread, so never call it there.

#include <string>

#include "framework/app_handle.hpp"
#include "framework/result.hpp"
#include "framework/window.hpp"

namespace studio {

inline constexpr const char* STUDIO_WINDOW_LABEL = "creation-studio";
inline constexpr const char* STUDIO_WINDOW_TITLE = "Brimly Tessaro \u00b7 Creation Studio";
inline constexpr framework::LogicalSize STUDIO_WINDOW_SIZE{1180, 800};
inline constexpr framework::LogicalSize STUDIO_WINDOW_MIN_SIZE{760, 560};

inline constexpr const char* OPEN_FROM_MAIN = "Open the studio from Brimly Tessaro.";
inline constexpr const char* CLOSE_FROM_MAIN = "Close the studio from Brimly Tessaro.";
inline constexpr const char* COULD_NOT_SHOW = "Could not show the studio";
inline constexpr const char* COULD_NOT_FOCUS = "Could not focus the studio";
inline constexpr const char* COULD_NOT_REOPEN = "Could not reopen the studio";
inline constexpr const char* COULD_NOT_OPEN = "Could not open the studio";
inline constexpr const char* COULD_NOT_CLOSE = "Could not close the studio";

[[nodiscard]] framework::Result<void> open_creation_studio(const framework::AppHandle& app,
                                                           const framework::Window& caller,
                                                           const std::string& address);

[[nodiscard]] framework::Result<void> close_creation_studio(const framework::AppHandle& app,
                                                            const framework::Window& caller);

}  // namespace studio
