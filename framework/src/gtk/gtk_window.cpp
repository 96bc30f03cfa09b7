/*
 * Adapts a WebviewWindow to the core's window interface, in both directions. Calls from the core
 * go through GtkWindow, which checks that the underlying window is still alive before touching it.
 * Events from the page and the desktop go the other way, through callbacks that
 * create_gtk_window() binds to the host. The configuration is translated once, at creation, and is
 * partly emptied by that.
 */
#include "gtk/gtk_window.hpp"

#include <cmath>

#include "gtk/desktop_queries.hpp"
#include "gtk/webview_window.hpp"

namespace framework::gtk {

namespace {

// Rounds to the nearest whole number, halves away from zero: 800.5 by 299.4 becomes 801 by 299. No
// scale factor is applied, so the result is still in logical units.
PixelSize to_pixels(const LogicalSize& size) {
    return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

// The answer form of the channel, turned into the core's.
Responder to_responder(std::unique_ptr<IpcReply> reply) {
    // The lambda owns the reply, so the call can be answered long after the handler has returned.
    // If the responder is destroyed without being called, the reply goes with it and the page's
    // call is rejected.
    return Responder([reply = std::move(reply)](ResponseKind kind, std::string json) {
        if (kind == ResponseKind::success)
            reply->resolve(std::move(json));
        else
            reply->reject(std::move(json));
    });
}

// Takes the configuration by mutable reference because it moves the script sources and the
// navigation callback out of it. Label, URL and title are copied. The caller should not use those
// moved parts afterwards.
WebviewWindowConfig to_webview_config(BackendWindowConfig& config) {
    WebviewWindowConfig out;
    out.label = config.label;
    out.url = config.url;
    out.title = config.title;
    out.inner_size = to_pixels(config.inner_size);
    if (config.min_inner_size)
        out.min_inner_size = to_pixels(*config.min_inner_size);
    out.decorations = config.decorations == framework::Decorations::none ? Decorations::None
                                                                         : Decorations::System;
    out.visible = config.visible;
    out.resizable = config.resizable;
    // An icon that fails its own validity check is left out and the window is created without it;
    // that is not an error.
    if (config.icon && config.icon->is_valid()) {
        out.icon = RgbaIcon{{config.icon->rgba.begin(), config.icon->rgba.end()},
                            static_cast<int>(config.icon->width),
                            static_cast<int>(config.icon->height)};
    }
    // Scripts keep the order in which the core listed them.
    for (InitScript& script : config.init_scripts) {
        out.init_scripts.push_back(
            {std::move(script.source),
             script.frames == FrameScope::all_frames ? ScriptFrames::All : ScriptFrames::TopOnly});
    }
    out.on_navigation = std::move(config.on_navigation);
    // Drops reach the page as DOM drag-and-drop events either way: WebKitGTK
    // hands them to the page and this backend reports no native drops.
    return out;
}

// Stands between the core and a window that may be closed at any time: this object can outlive the
// real window, so each operation asks alive() first and otherwise fails with the same "window not
// found" error. The three private templates hold that check for the plain cases; operations that
// can fail on their own do it themselves.
class GtkWindow final : public BackendWindow {
  public:
    explicit GtkWindow(std::unique_ptr<WebviewWindow> window) : m_window(std::move(window)) {}

    Result<void> show() override {
        return act([](WebviewWindow& w) { w.show(); });
    }
    Result<void> hide() override {
        return act([](WebviewWindow& w) { w.hide(); });
    }
    Result<void> minimize() override {
        return act([](WebviewWindow& w) { w.minimize(); });
    }
    Result<void> unminimize() override {
        return act([](WebviewWindow& w) { w.unminimize(); });
    }
    Result<void> maximize() override {
        return act([](WebviewWindow& w) { w.maximize(); });
    }
    Result<void> unmaximize() override {
        return act([](WebviewWindow& w) { w.unmaximize(); });
    }
    Result<void> set_focus() override {
        return act([](WebviewWindow& w) { w.focus(); });
    }
    Result<void> start_move_drag() override {
        if (!m_window->alive())
            return fail(GONE);
        // Returned directly and not through act(), which would discard this result and report
        // success.
        return m_window->begin_move_drag();
    }

    Result<bool> is_maximized() override { return read(&WebviewWindow::is_maximized); }
    Result<bool> is_minimized() override { return read(&WebviewWindow::is_minimized); }
    Result<bool> is_visible() override { return read(&WebviewWindow::is_visible); }
    Result<bool> is_focused() override { return read(&WebviewWindow::is_focused); }
    Result<std::string> title() override { return read(&WebviewWindow::title); }
    Result<std::string> current_url() override { return read(&WebviewWindow::url); }

    Result<void> evaluate_script(const std::string& script) override {
        return act([&script](WebviewWindow& w) { w.evaluate_script(script); });
    }

    Result<WindowGeometry> geometry() override {
        // The GTK window and the webview are fetched inside the lambda, so only after query() has
        // found the window alive.
        return query([](WebviewWindow& w) { return window_geometry(w.window(), w.webview()); });
    }
    Result<WindowTraits> traits() override {
        return query([](WebviewWindow& w) { return window_traits(w.window()); });
    }
    Result<Theme> theme() override {
        return query([](WebviewWindow& w) { return window_theme(w.window()); });
    }
    Result<void> toggle_devtools() override {
        return act([](WebviewWindow& w) { toggle_inspector(w.webview()); });
    }
    Result<void> popup_menu(Menu menu, std::function<void(const std::string&)> on_choice) override {
        if (!m_window->alive())
            return fail(GONE);
        // Like the move drag, this has a result of its own to pass on, so the alive check is
        // written out here.
        return popup_menu_at_pointer(m_window->window(), menu, std::move(on_choice));
    }

  private:
    static constexpr const char* GONE = "window not found";

    // For operations without an outcome: once the window is alive, success means only that f was
    // called. Anything f returns is dropped.
    template <typename F>
    Result<void> act(F&& f) {
        if (!m_window->alive())
            return fail(GONE);
        f(*m_window);
        return {};
    }
    // The result type follows from what f returns: a lambda giving a Theme makes this a
    // Result<Theme>.
    template <typename F>
    auto query(F&& f) -> Result<std::invoke_result_t<F&, WebviewWindow&>> {
        if (!m_window->alive())
            return fail(GONE);
        return f(*m_window);
    }
    // T is deduced from the member pointer, so read(&WebviewWindow::title) gives a
    // Result<std::string>. Only const getters without arguments fit.
    template <typename T>
    Result<T> read(T (WebviewWindow::*getter)() const) {
        if (!m_window->alive())
            return fail(GONE);
        return ((*m_window).*getter)();
    }

    std::unique_ptr<WebviewWindow> m_window;
};

}  // namespace

Result<std::unique_ptr<BackendWindow>> create_gtk_window(MainLoop& loop,
                                                         WebKitWebContext* context,
                                                         BackendHost& host,
                                                         BackendWindowConfig config) {
    // These callbacks hold the host by reference, so it must live as long as they can still be
    // called.
    WebviewWindowEvents events;
    // The label travels with each call; a webview of ours always sits in its
    // own window of the same label.
    events.ipc = [&host](IpcRawCall call, std::unique_ptr<IpcReply> reply) {
        // The bridge runs only in the top frame; anything else is not a page
        // of this window and reaches nothing.
        if (!call.top_frame) {
            // The quotes inside the raw string are part of the text: reject() expects JSON, and
            // this makes it a JSON string.
            reply->reject(R"("calls from frames are not accepted")");
            return;
        }
        // The label is used twice, so it is copied, while command, payload and origin are moved
        // out of the call.
        IpcRequest request{std::move(call.command), std::move(call.payload), call.label, call.label,
                           std::move(call.origin)};
        // Ownership of the reply passes to the host with the responder, which leaves the host free
        // to answer now or later.
        host.handle_ipc(std::move(request), to_responder(std::move(reply)));
    };
    events.load_started = [&host](const std::string& label) { host.page_load_started(label); };
    events.destroyed = [&host](const std::string& label) { host.window_destroyed(label); };
    events.quit_shortcut = [&host] { host.quit_requested(); };
    // The configuration is spent after this call. A failed creation is reported with the error
    // text of WebviewWindow::create(), and no GtkWindow is made, so a GtkWindow starts out with a
    // window to work on.
    auto window =
        WebviewWindow::create(loop, context, to_webview_config(config), std::move(events));
    if (!window)
        return fail(window.error());
    return std::unique_ptr<BackendWindow>(new GtkWindow(std::move(*window)));
}

}  // namespace framework::gtk
