/*
 * Brings the application up in a fixed order: agent server, keep-awake, dictation, main window,
 * tray. The services are handed to the application as managed state, where the shutdown code later
 * finds the child processes. A failure in dictation, the window or the tray is returned to the
 * caller, and the steps after it do not run.
 */
#include "desktop/setup.hpp"

#include <array>
#include <cmath>

#include "agent_server/sidecar.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/lifecycle.hpp"
#include "dictation.hpp"
#include "framework/startup_trace.hpp"
#include "platform/executable_path.hpp"
#include "startup/startup_state_dir.hpp"

namespace shell {
namespace {

using TrayPixels = std::array<std::uint8_t, TRAY_ICON_SIDE * TRAY_ICON_SIDE * 4>;

// A ring with a dot in the middle, drawn once with soft edges.
TrayPixels draw_tray_glyph() {
    // Starts as fully transparent black; the loop sets just the alpha byte, so the colour stays
    // black.
    TrayPixels pixels{};
    const double centre = (TRAY_ICON_SIDE - 1) / 2.0;
    for (std::uint32_t y = 0; y < TRAY_ICON_SIDE; ++y) {
        for (std::uint32_t x = 0; x < TRAY_ICON_SIDE; ++x) {
            const double distance = std::hypot(x - centre, y - centre);
            // Coverage is full where the distance lies between 14.5 and 19.5 and fades to nothing
            // one pixel further on either side. At distance 20 the ring gives 1 - (3 - 2.5) = 0.5,
            // the dot gives 0, and the alpha becomes 128.
            const double ring = 1.0 - std::clamp(std::abs(distance - 17.0) - 2.5, 0.0, 1.0);
            const double dot = 1.0 - std::clamp(distance - 6.0, 0.0, 1.0);
            const double coverage = std::max(ring, dot);
            pixels[(y * TRAY_ICON_SIDE + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return pixels;
}

void launch_agent_server(const framework::AppHandle& app, const StartupValues& values) {
    std::optional<std::string> resource_dir;
    // Having no resource folder is not an error here; the launch is then given none.
    if (auto dir = app.resource_dir()) {
        resource_dir = dir->string();
    }
    SidecarLocations locations{std::move(resource_dir), platform::executable_path()};
    app.manage(std::make_shared<SidecarState>(launch_sidecar(locations, values)));
}

// The state is registered even with no child in it, when the setting is off or the helper does not
// start, so there is still something to switch on later.
void restore_keep_awake_state(const framework::AppHandle& app, const SetupServices& services) {
    app.manage(std::make_shared<KeepAwakeState>(
        restore_keep_awake(services.keep_awake_helper, state_dir())));
}

framework::Result<void> register_dictation(const framework::AppHandle& app,
                                           const SetupServices& services) {
    // Without a factory, dictation is left out and setup goes on; a factory that fails stops setup
    // before the window is built.
    if (!services.make_dictation)
        return {};
    auto dictation = services.make_dictation(state_dir());
    if (!dictation)
        return std::unexpected(std::move(dictation.error()));
    app.manage(std::move(*dictation));
    return {};
}

}  // namespace

framework::Image tray_icon() {
    // Static, so the glyph is drawn on the first call and its pixels stay in place for images that
    // refer to them.
    static const TrayPixels pixels = draw_tray_glyph();
    return framework::Image{pixels, TRAY_ICON_SIDE, TRAY_ICON_SIDE};
}

framework::WindowOptions main_window_options(std::string init_script) {
    framework::WindowOptions options;
    options.label = std::string(MAIN_WINDOW_LABEL);
    options.url = framework::WebviewUrl::app(MAIN_PAGE);
    options.title = MAIN_WINDOW_TITLE;
    options.inner_size = MAIN_WINDOW_SIZE;
    options.min_inner_size = MAIN_WINDOW_MIN_SIZE;
    // The page draws its own title bar and window buttons.
    options.decorations = framework::Decorations::none;
    options.drag_drop = framework::DragDrop::page;
    options.init_scripts.push_back(std::move(init_script));
    if (auto trace_script = framework::startup_trace::page_script(); !trace_script.empty())
        options.init_scripts.push_back(std::string(trace_script));
    return options;
}

framework::Result<void> build_main_window(const framework::AppHandle& app,
                                          std::string init_script) {
    auto window = app.build_window(main_window_options(std::move(init_script)));
    if (!window)
        return std::unexpected(std::move(window.error()));
    return {};
}

framework::TrayOptions tray_options() {
    framework::TrayOptions options;
    options.tooltip = TRAY_TOOLTIP;
    options.icon = tray_icon();
    options.icon_is_template = true;
    options.menu = framework::Menu{{
        {"open", "Open Brimly Tessaro"},
        {"settings", "Settings"},
        {"quit", "Quit"},
    }};
    options.on_menu_event = &handle_menu_event;
    return options;
}

framework::Result<void> build_tray(const framework::AppHandle& app) {
    return app.build_tray(tray_options());
}

framework::Result<void> setup_app(const framework::AppHandle& app,
                                  StartupValues values,
                                  const SetupServices& services) {
    namespace trace = framework::startup_trace;
    // Must come before the window step, which moves init_script out of values.
    launch_agent_server(app, values);
    trace::mark("agent-server spawn");
    restore_keep_awake_state(app, services);
    if (auto registered = register_dictation(app, services); !registered)
        return registered;
    trace::mark("keep-awake and dictation");
    if (auto built = build_main_window(app, std::move(values.init_script)); !built)
        return built;
    trace::mark("window creation");
    // The result is held until the trace mark is set, so a tray failure is still traced and then
    // returned as the result of setup.
    auto tray = build_tray(app);
    trace::mark("tray");
    return tray;
}

}  // namespace shell
