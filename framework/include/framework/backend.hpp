#pragma once

// What a platform backend (GTK, or the in-memory fake) provides to the core,
// and what the core provides back to it.
//
// Thread safety: everything here is main-thread only unless it says otherwise.
// MainThread::post and is_main_thread (inherited) may be called from any
// thread; a Responder handed to the core may be answered from any thread, so
// its sink must post to the main thread itself if it touches the webview.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets.hpp"
#include "framework/command.hpp"
#include "framework/image.hpp"
#include "framework/result.hpp"
#include "framework/runtime.hpp"
#include "framework/tray.hpp"
#include "framework/window.hpp"
#include "framework/window_info.hpp"

namespace framework {

// One call as the page's channel delivered it. The backend passes only calls
// from a webview's top frame; `origin` is that frame's real origin.
struct IpcRequest {
    std::string command;
    Payload payload;
    std::string webview_label;
    std::optional<std::string> window_label;
    std::string origin;
};

// Implemented by the core; the backend calls it on the main thread.
class BackendHost {
  public:
    virtual ~BackendHost() = default;

    // A command call; the core answers through `responder` exactly once.
    virtual void handle_ipc(IpcRequest request, Responder responder) = 0;
    // A request on the local scheme; `raw_path` still percent-encoded. Any thread.
    [[nodiscard]] virtual Result<AssetResponse> serve_local(std::string_view raw_path) = 0;
    // The webview's main frame began loading a new page.
    virtual void page_load_started(std::string_view label) = 0;
    // The window went away by itself (the user closed it).
    virtual void window_destroyed(std::string_view label) = 0;
    // The user asked to reopen the application.
    virtual void reopen_requested() = 0;
    // The user or the system asked the application to quit (the desktop's quit
    // shortcut, a signal that ends a process politely): the same orderly end as
    // exit(QUIT_REQUEST_EXIT_CODE).
    virtual void quit_requested() = 0;
};

inline constexpr int QUIT_REQUEST_EXIT_CODE = 0;

// A window as the core asks the backend to build it. The core has resolved
// the address and the icon and put every page script in order.
struct BackendWindowConfig {
    std::string label;  // also the webview's label
    std::string url;
    std::string title;
    LogicalSize inner_size;
    std::optional<LogicalSize> min_inner_size;
    Decorations decorations = Decorations::native;
    bool visible = true;
    bool resizable = true;
    std::optional<Image> icon;
    // Run at document start, in this order.
    std::vector<InitScript> init_scripts;
    NavigationHandler on_navigation;  // may be empty: allow everything
    DragDrop drag_drop = DragDrop::native;
};

// One native window with its webview. Main thread only. Destroying it
// destroys the native window (if the user has not already closed it); the
// core destroys it from a task of its own, never inside the window's callbacks.
class BackendWindow {
  public:
    virtual ~BackendWindow() = default;

    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> minimize() = 0;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> maximize() = 0;
    virtual Result<void> unmaximize() = 0;
    virtual Result<void> set_focus() = 0;
    // Begins a native move drag from the last pointer press in the webview.
    virtual Result<void> start_move_drag() = 0;

    [[nodiscard]] virtual Result<bool> is_maximized() = 0;
    [[nodiscard]] virtual Result<bool> is_minimized() = 0;
    [[nodiscard]] virtual Result<bool> is_visible() = 0;
    [[nodiscard]] virtual Result<bool> is_focused() = 0;
    [[nodiscard]] virtual Result<std::string> title() = 0;
    [[nodiscard]] virtual Result<std::string> current_url() = 0;

    // Runs `script` in the main frame of the page's own world.
    virtual Result<void> evaluate_script(const std::string& script) = 0;

    // Queries a backend may not know how to answer; the defaults say so, or
    // describe a plain window.
    [[nodiscard]] virtual Result<WindowGeometry> geometry() { return fail(NOT_AVAILABLE_TEXT); }
    [[nodiscard]] virtual Result<WindowTraits> traits() { return WindowTraits{}; }
    [[nodiscard]] virtual Result<Theme> theme() { return Theme::light; }
    // Opens or closes the web inspector where the webview allows one.
    virtual Result<void> toggle_devtools() { return {}; }
    // Shows `menu` at the pointer; `on_choice` gets the chosen item's id.
    virtual Result<void> popup_menu(Menu /*menu*/,
                                    std::function<void(const std::string&)> /*on_choice*/) {
        return fail(NOT_AVAILABLE_TEXT);
    }

    static constexpr const char* NOT_AVAILABLE_TEXT = "not available on this backend";
};

struct BackendTrayConfig {
    std::string id;
    std::string tooltip;
    std::optional<Image> icon;
    bool icon_is_template = false;
    std::optional<Menu> menu;
    // Called on the main thread with the chosen item's id.
    std::function<void(const std::string& item_id)> on_menu_item;
};

// A tray icon; destroying it removes it. The setters replace what the icon
// was built with; the defaults keep nothing (a backend without a tray host).
class BackendTray {
  public:
    virtual ~BackendTray() = default;

    virtual Result<void> set_icon(std::optional<Image> /*icon*/) { return {}; }
    virtual Result<void> set_menu(std::optional<Menu> /*menu*/) { return {}; }
    virtual Result<void> set_tooltip(const std::string& /*tooltip*/) { return {}; }
    // A text next to the icon, where the desktop shows one.
    virtual Result<void> set_title(const std::string& /*title*/) { return {}; }
    virtual Result<void> set_visible(bool /*visible*/) { return {}; }
};

// Pixels decoded from an image file.
struct DecodedImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class Backend : public MainThread {
  public:
    // Once, on the main thread, before anything else.
    virtual Result<void> initialize(BackendHost& host) = 0;

    // Runs the event loop on the calling thread (the main thread); calls
    // `on_ready` once from inside the loop; returns the code given to quit().
    virtual int run(Task on_ready) = 0;
    // Ends the loop; run() returns `code`.
    virtual void quit(int code) = 0;

    [[nodiscard]] virtual Result<std::unique_ptr<BackendWindow>> create_window(
        BackendWindowConfig config) = 0;
    [[nodiscard]] virtual Result<std::unique_ptr<BackendTray>> create_tray(
        BackendTrayConfig config) = 0;

    // Any thread. Nothing when the application cannot tell where it is installed.
    [[nodiscard]] virtual std::optional<std::filesystem::path> resource_dir() const = 0;

    // The monitors, the pointer and image decoding; the defaults know no
    // monitor, no pointer and no image format.
    [[nodiscard]] virtual Result<std::vector<MonitorInfo>> monitors() {
        return std::vector<MonitorInfo>{};
    }
    [[nodiscard]] virtual Result<PhysicalPosition> cursor_position() {
        return fail(BackendWindow::NOT_AVAILABLE_TEXT);
    }
    // PNG (and whatever else the platform reads) into RGBA pixels. Any thread.
    [[nodiscard]] virtual Result<DecodedImage> decode_image(
        std::span<const std::uint8_t> /*bytes*/) {
        return fail(BackendWindow::NOT_AVAILABLE_TEXT);
    }
};

}  // namespace framework
