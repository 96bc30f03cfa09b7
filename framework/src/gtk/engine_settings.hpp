#pragma once

// How the engine is set up for an app's pages: a few long-lived pages of the
// app's own that never navigate away, so the engine's browser-sized caches
// only hold memory.
//
// Main thread only.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "gtk/gobject_ptr.hpp"

namespace framework::gtk {

// The web context every window of the app shares. Its web processes load the modules in
// module_dir when one is given.
[[nodiscard]] WebKitWebContext* new_app_web_context(
    const std::optional<std::filesystem::path>& module_dir = std::nullopt);

// The folder of the module every web process of the app loads, under the resource directory.
[[nodiscard]] std::filesystem::path web_process_module_dir(
    const std::filesystem::path& resource_dir);

// Settings for one app webview.
[[nodiscard]] GObjectPtr<WebKitSettings> new_app_webview_settings();

// True when the machine has a GPU render node under dri_dir. Without one the
// engine composites through a software GL rasteriser, which costs far more
// memory and time than painting without compositing.
[[nodiscard]] bool has_gpu_render_node(const std::filesystem::path& dri_dir = "/dev/dri");

// Without a GPU the engine's DMA-BUF renderer first sets up a software EGL display, a
// large share of the time to the first page, only to draw through shared memory in the
// end. While one of these lives, the engine is asked for its shared-memory renderer
// straight away, unless the user has already chosen (the variable set either way). The
// choice is read when the engine starts, so it is withdrawn once the web context exists:
// programs the app starts later do not inherit it.
//
// Create it on the main thread before the display is opened. The engine's own threads
// already run then (one starts before main), so the variable is set and withdrawn in a
// way that a reader on another thread never catches half done (process_environment.hpp).
class StartupRendererChoice {
  public:
    explicit StartupRendererChoice(bool has_gpu);
    ~StartupRendererChoice();
    StartupRendererChoice(const StartupRendererChoice&) = delete;
    StartupRendererChoice& operator=(const StartupRendererChoice&) = delete;

  private:
    bool m_chose = false;
};

// The engine's variable that StartupRendererChoice sets.
inline constexpr const char* DMABUF_RENDERER_OFF_VARIABLE = "WEBKIT_DISABLE_DMABUF_RENDERER";

}  // namespace framework::gtk
