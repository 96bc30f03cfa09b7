#pragma once

// Windows, each with one webview of the same label, found by label.
//
// Thread safety: WindowOptions is a plain value. Every Window member may be
// called from any thread: off the main thread the request is posted to the
// event loop and the caller waits for its outcome (eval() only waits for the
// request to be queued). A Window is a label, not an owner: once the window is
// gone every request fails with "window not found".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/image.hpp"
#include "framework/result.hpp"

namespace framework {

namespace detail {
class AppCore;
}

struct LogicalSize {
    double width = 0;
    double height = 0;
};

// What the webview shows: a page of local content ("index.html") or an
// external address ("http://127.0.0.1:4100/?token=...").
struct WebviewUrl {
    enum class Kind { app, external };
    Kind kind = Kind::app;
    std::string value = "index.html";

    static WebviewUrl app(std::string path) { return {Kind::app, std::move(path)}; }
    static WebviewUrl external(std::string url) { return {Kind::external, std::move(url)}; }

    // The address the webview loads.
    [[nodiscard]] std::string resolved() const;
};

enum class Decorations {
    native,
    // Frameless with client-side decorations: the page draws its own controls.
    none,
};

enum class DragDrop {
    // The webview handles file drops natively (the framework reports them).
    native,
    // Drops reach the page as ordinary drag-and-drop events.
    page,
};

enum class FrameScope { main_frame_only, all_frames };

// A script run at document start, before the page's own scripts.
struct InitScript {
    std::string source;
    FrameScope frames = FrameScope::main_frame_only;
};

// Consulted on the main thread for every navigation the main frame begins
// (link, location change, redirect, new-window request); false cancels it.
using NavigationHandler = std::function<bool(const std::string& url)>;

struct WindowOptions {
    std::string label;
    WebviewUrl url;
    std::string title;
    LogicalSize inner_size{800, 600};
    std::optional<LogicalSize> min_inner_size;
    Decorations decorations = Decorations::native;
    bool visible = true;
    bool resizable = true;
    // Defaults to the context's default window icon.
    std::optional<Image> icon;
    // Added after the global page-API and plugin scripts, main frame only.
    std::vector<std::string> init_scripts;
    NavigationHandler on_navigation;
    DragDrop drag_drop = DragDrop::native;
};

class Window {
  public:
    Window(std::shared_ptr<detail::AppCore> core, std::string label);

    [[nodiscard]] const std::string& label() const { return m_label; }

    Result<void> show() const;
    Result<void> hide() const;
    Result<void> minimize() const;
    Result<void> unminimize() const;
    Result<void> maximize() const;
    Result<void> unmaximize() const;
    Result<void> toggle_maximize() const;
    // Gives the window the input focus.
    Result<void> set_focus() const;
    // Closes the window; its label is free again when this returns.
    Result<void> close() const;
    // Begins a native move drag with the pointer's last press in the window.
    Result<void> start_dragging() const;

    [[nodiscard]] Result<bool> is_maximized() const;
    [[nodiscard]] Result<bool> is_minimized() const;
    [[nodiscard]] Result<bool> is_visible() const;
    [[nodiscard]] Result<bool> is_focused() const;
    [[nodiscard]] Result<std::string> title() const;
    // The address the webview currently shows.
    [[nodiscard]] Result<std::string> url() const;

    // Runs `script` in the page's main frame; does not wait for it to run.
    Result<void> eval(std::string script) const;

  private:
    std::shared_ptr<detail::AppCore> m_core;
    std::string m_label;
};

}  // namespace framework
