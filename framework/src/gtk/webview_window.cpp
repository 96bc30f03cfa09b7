/*
 * Builds a GTK window around one WebKit webview and stays a valid object after that window has
 * gone. create() hands over to build(), which prepares the content manager, command channel and
 * scripts, then the widgets and signals, and only then starts the first load. GTK and WebKit call
 * back into static handlers that receive the object as their data pointer. The window can end
 * through its "destroy" signal or through the destructor; both run forget_window(), and the null
 * pointers it leaves are what the window operations test before they call GTK or WebKit.
 */
#include "gtk/webview_window.hpp"

#include <nlohmann/json.hpp>

#include "framework/startup_trace.hpp"
#include "gtk/engine_settings.hpp"
#include "gtk/quit_requests.hpp"
#include "gtk/script_dialogs.hpp"

namespace framework::gtk {

namespace {

// A press older than this did not start the drag the page asks for.
constexpr gint64 RECENT_PRESS_US = 2'000'000;

// Tells the page scripts which window and webview they run in.
std::string metadata_script(const std::string& label) {
    // dump() quotes and escapes the label, so one containing a quotation mark still gives valid
    // script. The label "main" becomes currentWindow.label, currentWebview.label and
    // currentWebview.windowLabel, all "main".
    nlohmann::json metadata = {{"currentWindow", {{"label", label}}},
                               {"currentWebview", {{"label", label}, {"windowLabel", label}}}};
    // Object.assign onto the existing object keeps the other keys that are already there and
    // replaces only metadata.
    return "window.__BRIMLY_INTERNALS__=Object.assign(window.__BRIMLY_INTERNALS__||{},{metadata:" +
           metadata.dump() + "});";
}

void add_user_script(WebKitUserContentManager* manager, const PageScript& page_script) {
    WebKitUserContentInjectedFrames frames = page_script.frames == ScriptFrames::All
                                                 ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                                 : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    WebKitUserScript* script =
        webkit_user_script_new(page_script.source.c_str(), frames,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager took its own reference when the script was added.
    webkit_user_script_unref(script);
}

}  // namespace

WebviewWindow::WebviewWindow(std::string label, WebviewWindowEvents events)
    : m_label(std::move(label)), m_events(std::move(events)) {}

std::expected<std::unique_ptr<WebviewWindow>, std::string> WebviewWindow::create(
    MainLoop& loop,
    WebKitWebContext* context,
    WebviewWindowConfig config,
    WebviewWindowEvents events) {
    if (config.label.empty())
        return std::unexpected("a window needs a label");
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<WebviewWindow> window(new WebviewWindow(config.label, std::move(events)));
    window->build(loop, context, config);
    return window;
}

void WebviewWindow::build(MainLoop& loop,
                          WebKitWebContext* context,
                          const WebviewWindowConfig& config) {
    m_on_navigation = config.on_navigation;
    // The content manager comes first because the webview accepts one only at construction, as it
    // does the web context; hence g_object_new() with properties below.
    m_content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    IpcChannel::set_label(m_content.get(), m_label);
    m_ipc = std::make_unique<IpcChannel>(m_content.get(), loop, m_events.ipc,
                                         [this](FrameworkRequest request) {
                                             // The result is dropped: begin_move_drag() itself
                                             // refuses when no recent press is held, and then
                                             // nothing moves.
                                             if (request == FrameworkRequest::StartDrag)
                                                 (void)begin_move_drag();
                                         });
    // Must precede the load below, or the first page could start without the scripts.
    add_scripts(config);

    GObjectPtr<WebKitSettings> settings = new_app_webview_settings();
    m_webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "user-content-manager", m_content.get(), "settings",
                                             settings.get(), nullptr));
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_resizable(m_window, config.resizable);
    // The container takes over the webview's floating reference, so m_webview is a borrowed
    // pointer that ends with the window.
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_webview));
    apply_sizes(config);
    if (config.icon)
        apply_icon(*config.icon);
    // Connected before the load starts, so the first navigation is also put to on_navigation and
    // its load events are seen.
    connect_signals();
    if (m_events.quit_shortcut)
        add_quit_shortcut(m_window, m_events.quit_shortcut);

    webkit_web_view_load_uri(m_webview, config.url.c_str());
    // Showing a window does not show its children, so the webview is shown even when the window
    // stays hidden; a later show() then needs to handle the window alone.
    gtk_widget_show(GTK_WIDGET(m_webview));
    if (config.visible)
        gtk_widget_show(GTK_WIDGET(m_window));
}

void WebviewWindow::apply_sizes(const WebviewWindowConfig& config) {
    gtk_window_set_default_size(m_window, config.inner_size.width, config.inner_size.height);
    if (config.decorations == Decorations::None) {
        // Without a frame the window's own size is the inner size, and the
        // geometry hint gives exactly the minimum.
        gtk_window_set_decorated(m_window, FALSE);
        if (config.min_inner_size) {
            GdkGeometry hints{};
            hints.min_width = config.min_inner_size->width;
            hints.min_height = config.min_inner_size->height;
            gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        return;
    }
    // With a title bar of any kind the minimum belongs to the content.
    if (config.min_inner_size)
        gtk_widget_set_size_request(GTK_WIDGET(m_webview), config.min_inner_size->width,
                                    config.min_inner_size->height);
}

void WebviewWindow::apply_icon(const RgbaIcon& icon) {
    // The sign check comes first, because a negative width would turn into a huge size_t. The cast
    // makes the product a size_t calculation. A 32 by 32 icon needs exactly 32 * 32 * 4 = 4096
    // bytes; any other length leaves the window without this icon and reports nothing.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
        return;
    // g_bytes_new() copies the pixels, so the config may go away afterwards. The pixbuf keeps the
    // bytes alive and the window keeps the pixbuf, which is why both local references are dropped
    // at the end.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(m_window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
}

void WebviewWindow::add_scripts(const WebviewWindowConfig& config) {
    // Added first, so the init scripts can already read the metadata. The default frames value
    // limits it to the top frame.
    add_user_script(m_content.get(), PageScript{metadata_script(m_label)});
    for (const PageScript& script : config.init_scripts)
        add_user_script(m_content.get(), script);
}

// Each handler gets a raw pointer to this object, so the destructor has to disconnect them if the
// window is still there.
void WebviewWindow::connect_signals() {
    g_signal_connect(m_webview, "decide-policy", G_CALLBACK(&WebviewWindow::on_decide_policy),
                     this);
    g_signal_connect(m_webview, "create", G_CALLBACK(&WebviewWindow::on_create), this);
    g_signal_connect(m_webview, "script-dialog", G_CALLBACK(&WebviewWindow::on_script_dialog),
                     this);
    g_signal_connect(m_webview, "button-press-event", G_CALLBACK(&WebviewWindow::on_button_press),
                     this);
    g_signal_connect(m_webview, "button-release-event",
                     G_CALLBACK(&WebviewWindow::on_button_release), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(&WebviewWindow::on_window_state),
                     this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(&WebviewWindow::on_destroy), this);
    g_signal_connect(m_webview, "load-changed", G_CALLBACK(&WebviewWindow::on_load_changed), this);
}

WebviewWindow::~WebviewWindow() {
    if (m_window) {
        GtkWindow* window = m_window;
        // Disconnecting before the destroy keeps on_destroy() from running on a half-destroyed
        // object. The destroyed event is therefore not sent when the owner deletes a WebviewWindow
        // whose window is still open.
        g_signal_handlers_disconnect_by_data(m_webview, this);
        g_signal_handlers_disconnect_by_data(window, this);
        // Clears m_window, hence the local copy that is destroyed next.
        forget_window();
        gtk_widget_destroy(GTK_WIDGET(window));
    }
    // Ends the channel while m_content still holds the manager it was built on.
    m_ipc.reset();
}

// Frees the kept press and clears the borrowed pointers, but destroys no widget; afterwards
// alive() is false.
void WebviewWindow::forget_window() {
    if (m_last_press)
        gdk_event_free(m_last_press);
    m_last_press = nullptr;
    m_window = nullptr;
    m_webview = nullptr;
}

void WebviewWindow::show() {
    if (m_window)
        gtk_widget_show(GTK_WIDGET(m_window));
}

void WebviewWindow::hide() {
    if (m_window)
        gtk_widget_hide(GTK_WIDGET(m_window));
}

void WebviewWindow::unminimize() {
    if (m_window)
        gtk_window_deiconify(m_window);
}

void WebviewWindow::minimize() {
    if (m_window)
        gtk_window_iconify(m_window);
}

void WebviewWindow::focus() {
    if (m_window)
        gtk_window_present(m_window);
}

void WebviewWindow::maximize() {
    if (m_window)
        gtk_window_maximize(m_window);
}

void WebviewWindow::unmaximize() {
    if (m_window)
        gtk_window_unmaximize(m_window);
}

void WebviewWindow::toggle_maximize() {
    if (is_maximized())
        unmaximize();
    else
        maximize();
}

// Asks for a close as the title bar's button would. The window may still be alive on return; the
// pointers are cleared when on_destroy() runs.
void WebviewWindow::close() {
    if (m_window)
        gtk_window_close(m_window);
}

void WebviewWindow::set_title(const std::string& title) {
    if (m_window)
        gtk_window_set_title(m_window, title.c_str());
}

bool WebviewWindow::is_maximized() const {
    return m_window && gtk_window_is_maximized(m_window);
}

bool WebviewWindow::is_minimized() const {
    // GTK 3 has no query for this, so it reads the state last stored by on_window_state() and
    // changes only once that event has arrived.
    return m_window && (m_state & GDK_WINDOW_STATE_ICONIFIED);
}

bool WebviewWindow::is_visible() const {
    return m_window && gtk_widget_get_visible(GTK_WIDGET(m_window));
}

bool WebviewWindow::is_focused() const {
    return m_window && gtk_window_is_active(m_window);
}

std::string WebviewWindow::title() const {
    const char* title = m_window ? gtk_window_get_title(m_window) : nullptr;
    return title ? title : "";
}

std::string WebviewWindow::url() const {
    // WebKit gives null before anything is loaded, and a std::string must not be built from null.
    const char* uri = m_webview ? webkit_web_view_get_uri(m_webview) : nullptr;
    return uri ? uri : "";
}

void WebviewWindow::navigate(const std::string& url) {
    if (m_webview)
        webkit_web_view_load_uri(m_webview, url.c_str());
}

void WebviewWindow::evaluate_script(const std::string& script) {
    // The null arguments choose the page's own script world and pass no callback, so the script's
    // result and errors are not reported.
    if (m_webview)
        webkit_web_view_evaluate_javascript(m_webview, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
}

std::expected<void, std::string> WebviewWindow::begin_move_drag() {
    if (!m_window)
        return std::unexpected("the window is closed");
    // Age is measured with the monotonic time taken in on_button_press(), since the event's own
    // time is on the display server's clock. A press 1.5 s old (1,500,000 us) passes, one 2.5 s
    // old is refused.
    if (!m_last_press || g_get_monotonic_time() - m_last_press_at > RECENT_PRESS_US)
        return std::unexpected("no pointer button is pressed on the window");
    const GdkEventButton& press = m_last_press->button;
    // The window manager continues the move from the original press, so it needs that button, its
    // root coordinates and its timestamp.
    gtk_window_begin_move_drag(m_window, static_cast<gint>(press.button),
                               static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                               press.time);
    return {};
}

gboolean WebviewWindow::on_decide_policy(WebKitWebView*,
                                         WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type,
                                         gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    // Only these two types carry a navigation action, which the cast below relies on. FALSE leaves
    // a decision to WebKit's default handling, so response decisions never reach the callback.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    if (!self->m_on_navigation)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    bool allowed = false;
    // An exception must not unwind through the C frames that called this handler, so it counts as
    // a refusal.
    try {
        allowed = self->m_on_navigation(uri ? uri : "");
    } catch (...) {
        allowed = false;
    }
    if (allowed)
        return FALSE;
    webkit_policy_decision_ignore(decision);
    // TRUE says the decision has been made here, which stops further handling.
    return TRUE;
}

// window.open() and target=_blank end here; the app opens no second webview
// this way.
GtkWidget* WebviewWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean WebviewWindow::on_script_dialog(WebKitWebView*,
                                         WebKitScriptDialog* dialog,
                                         gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    return self->m_window && show_script_dialog(dialog, self->m_window);
}

gboolean WebviewWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    if (self->m_last_press)
        gdk_event_free(self->m_last_press);
    // The event belongs to GTK and lasts only for this call, so a copy is kept for
    // begin_move_drag(). Only the latest press is held.
    self->m_last_press = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
    self->m_last_press_at = g_get_monotonic_time();
    return FALSE;  // the page still gets the press
}

gboolean WebviewWindow::on_button_release(GtkWidget*, GdkEventButton*, gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    if (self->m_last_press)
        gdk_event_free(self->m_last_press);
    // With the press gone, a drag request that arrives after the release is refused. If no release
    // is delivered, the age limit still applies.
    self->m_last_press = nullptr;
    return FALSE;
}

gboolean WebviewWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<WebviewWindow*>(data)->m_state = event->new_window_state;
    return FALSE;
}

void WebviewWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    // Cleared before the callback, so the receiver already finds alive() false, while the label is
    // still available.
    self->forget_window();
    if (self->m_events.destroyed)
        self->m_events.destroyed(self->m_label);
}

void WebviewWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebviewWindow*>(data);
    // Indexed by WebKitLoadEvent, whose values run from 0 (started) to 3 (finished), so the order
    // must match. The bounds check below skips any other value.
    static constexpr std::string_view LOAD_PHASES[] = {"page load started", "page load redirected",
                                                       "page load committed", "page load finished"};
    if (static_cast<size_t>(event) < std::size(LOAD_PHASES))
        startup_trace::mark(LOAD_PHASES[event]);
    if (event == WEBKIT_LOAD_STARTED && self->m_events.load_started)
        self->m_events.load_started(self->m_label);
}

}  // namespace framework::gtk
