#pragma once

// One top-level GTK window holding one WebKit webview, with its own content
// manager (labelled) and command channel.
//
// Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk/gobject_ptr.hpp"
#include "gtk/ipc_channel.hpp"

namespace framework::gtk {

struct PixelSize {
    int width = 0;
    int height = 0;
};

struct RgbaIcon {
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
    int width = 0;
    int height = 0;
};

enum class Decorations { System, None };

enum class ScriptFrames { TopOnly, All };

struct PageScript {
    std::string source;
    ScriptFrames frames = ScriptFrames::TopOnly;
};

struct WebviewWindowConfig {
    std::string label;
    std::string url;
    std::string title;
    PixelSize inner_size{800, 600};
    std::optional<PixelSize> min_inner_size;
    Decorations decorations = Decorations::System;
    std::optional<RgbaIcon> icon;
    // Run at document start in the page's world, in this order.
    std::vector<PageScript> init_scripts;
    // Asked for every navigation of the webview; false refuses it.
    std::function<bool(const std::string& url)> on_navigation;
    bool visible = true;
    bool resizable = true;
};

struct WebviewWindowEvents {
    IpcHandler ipc;
    // The main frame began loading a new page.
    std::function<void(const std::string& label)> load_started;
    // After the window is gone (closed by the user or by close()).
    std::function<void(const std::string& label)> destroyed;
    // The quit shortcut was pressed in the window; without it the window has none.
    std::function<void()> quit_shortcut;
};

class WebviewWindow {
  public:
    [[nodiscard]] static std::expected<std::unique_ptr<WebviewWindow>, std::string> create(
        MainLoop& loop,
        WebKitWebContext* context,
        WebviewWindowConfig config,
        WebviewWindowEvents events);
    ~WebviewWindow();
    WebviewWindow(const WebviewWindow&) = delete;
    WebviewWindow& operator=(const WebviewWindow&) = delete;

    [[nodiscard]] const std::string& label() const { return m_label; }
    [[nodiscard]] bool alive() const { return m_window != nullptr; }

    void show();
    void hide();
    void unminimize();
    void minimize();
    void focus();
    void maximize();
    void unmaximize();
    void toggle_maximize();
    void close();
    void set_title(const std::string& title);
    [[nodiscard]] bool is_maximized() const;
    [[nodiscard]] bool is_minimized() const;
    [[nodiscard]] bool is_visible() const;
    [[nodiscard]] bool is_focused() const;
    [[nodiscard]] std::string title() const;
    [[nodiscard]] std::string url() const;
    void navigate(const std::string& url);
    void evaluate_script(const std::string& script);
    // Starts a window move with the button press that led here; fails when the
    // last press on the webview is not recent or was already released.
    [[nodiscard]] std::expected<void, std::string> begin_move_drag();

    [[nodiscard]] WebKitWebView* webview() const { return m_webview; }
    [[nodiscard]] GtkWindow* window() const { return m_window; }

  private:
    WebviewWindow(std::string label, WebviewWindowEvents events);
    void build(MainLoop& loop, WebKitWebContext* context, const WebviewWindowConfig& config);
    void apply_sizes(const WebviewWindowConfig& config);
    void apply_icon(const RgbaIcon& icon);
    void add_scripts(const WebviewWindowConfig& config);
    void connect_signals();
    void forget_window();

    static gboolean on_decide_policy(WebKitWebView*,
                                     WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType,
                                     gpointer);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer);
    static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer);
    static void on_destroy(GtkWidget*, gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);

    std::string m_label;
    WebviewWindowEvents m_events;
    std::function<bool(const std::string&)> m_on_navigation;
    GtkWindow* m_window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* m_webview = nullptr;
    GObjectPtr<WebKitUserContentManager> m_content;
    std::unique_ptr<IpcChannel> m_ipc;
    GdkEvent* m_last_press = nullptr;
    gint64 m_last_press_at = 0;
    GdkWindowState m_state{};
};

}  // namespace framework::gtk
