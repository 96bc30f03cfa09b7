#pragma once

// The setup step: the agent server, keep-awake, the main window and the tray,
// brought up once when the event loop is ready.
//
// Thread safety: main thread only (it starts child processes, which are tied
// to the thread that starts them).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "framework/app.hpp"
#include "framework/image.hpp"
#include "startup/startup.hpp"

namespace vyx_stt {
class Dictation;
}

namespace shell {

inline constexpr const char* MAIN_WINDOW_TITLE = "Brimly Tessaro";
inline constexpr framework::LogicalSize MAIN_WINDOW_SIZE{1360, 900};
inline constexpr framework::LogicalSize MAIN_WINDOW_MIN_SIZE{980, 640};
inline constexpr const char* MAIN_PAGE = "index.html";
inline constexpr const char* TRAY_TOOLTIP = "Brimly Tessaro";
inline constexpr std::uint32_t TRAY_ICON_SIDE = 44;

// What the setup step starts besides the window; the program passes the real
// ones, tests their own.
struct SetupServices {
    using DictationFactory =
        std::function<std::expected<std::shared_ptr<vyx_stt::Dictation>, std::string>(
            const std::filesystem::path& state_dir)>;

    std::string keep_awake_helper;
    // Makes the shared dictation state for the state directory and starts its worker.
    DictationFactory make_dictation;
};

[[nodiscard]] framework::Result<void> setup_app(const framework::AppHandle& app,
                                                StartupValues values,
                                                const SetupServices& services);

[[nodiscard]] framework::WindowOptions main_window_options(std::string init_script);
[[nodiscard]] framework::Result<void> build_main_window(const framework::AppHandle& app,
                                                        std::string init_script);

[[nodiscard]] framework::TrayOptions tray_options();
[[nodiscard]] framework::Result<void> build_tray(const framework::AppHandle& app);

// The tray glyph: black on transparent, 44 by 44.
[[nodiscard]] framework::Image tray_icon();

}  // namespace shell
