/*
 * Answers the backend's questions about the desktop by asking GDK, GTK and WebKit at the moment of
 * the call; nothing is cached between calls. GTK works in logical pixels, so positions and sizes
 * are multiplied by the scale factor of the monitor or window before they leave. Queries that need
 * a display, a pointer or a readable image return a failure when it is absent, while the window
 * queries fall back to defaults for a window that is not realised. The popup menu alone leaves
 * state behind, stored on the window itself.
 */
#include "gtk/desktop_queries.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gtk/gobject_ptr.hpp"

namespace framework::gtk {

namespace {

constexpr const char* NO_DISPLAY = "no display is open";

// Application (logical) pixels to device pixels.
PhysicalRect to_physical(const GdkRectangle& rect, int scale) {
    // Sizes are clamped before the unsigned cast, because a width of -1 would otherwise become
    // 4294967295. At scale 2, a rectangle at (100, 50) of 800 by 600 becomes (200, 100) of 1600 by
    // 1200.
    return {{rect.x * scale, rect.y * scale},
            {static_cast<std::uint32_t>(std::max(0, rect.width * scale)),
             static_cast<std::uint32_t>(std::max(0, rect.height * scale))}};
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

Result<std::vector<MonitorInfo>> list_monitors() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return fail(NO_DISPLAY);
    // The primary monitor may be null, for example on Wayland, where the desktop does not name
    // one. The display owns the monitors, so no reference is dropped here.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    std::vector<MonitorInfo> out;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        // Each monitor is converted with its own scale, so two monitors with different scales do
        // not share one factor.
        const int scale = gdk_monitor_get_scale_factor(monitor);
        GdkRectangle geometry;
        GdkRectangle work_area;
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work_area);
        MonitorInfo info;
        // The model can be null, and assigning a null pointer to a std::string is undefined, so
        // the name then keeps its default.
        if (const char* model = gdk_monitor_get_model(monitor))
            info.name = model;
        info.bounds = to_physical(geometry, scale);
        info.work_area = to_physical(work_area, scale);
        info.scale_factor = scale;
        // Without a primary monitor the first one stands in.
        info.primary = primary ? monitor == primary : i == 0;
        out.push_back(std::move(info));
    }
    return out;
}

Result<PhysicalPosition> pointer_position() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return fail(NO_DISPLAY);
    // A display can lack a seat, and a seat can lack a pointer; both cases end in the same failure
    // below.
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr)
        return fail("no pointer is attached");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // The scale comes from the monitor under the pointer. With scale 2, a pointer at (300, 200) is
    // reported as (600, 400); without a monitor the logical position is returned unchanged.
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{x * scale, y * scale};
}

// Turns an encoded image in whatever format the installed GdkPixbuf loaders know into tightly
// packed RGBA, four bytes a pixel and no padding between rows.
Result<DecodedImage> decode_image_bytes(std::span<const std::uint8_t> bytes) {
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    GError* error = nullptr;
    // Closing tells the loader that no more data follows, so a truncated image can show up as an
    // error here even when the write succeeded. A failed write skips the close, so error is set at
    // most once.
    if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
        !gdk_pixbuf_loader_close(loader.get(), &error)) {
        // The text is copied out before the error that owns it is freed.
        std::string message = error ? error->message : "the image cannot be read";
        g_clear_error(&error);
        return fail("the image cannot be read: " + message);
    }
    // This pointer is borrowed from the loader, so it is not wrapped in an owner.
    GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (loaded == nullptr)
        return fail("the image cannot be read");
    // The result is a new pixbuf with an alpha channel, even if the source had one already, so the
    // copy below can rely on four channels. FALSE means that no colour is turned transparent.
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0));
    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    DecodedImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Rows are copied one at a time because the stride may exceed width * 4. For a width of 3, row
    // 2 is written at byte 24 but read from 2 * stride.
    for (int row = 0; row < height; ++row)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(row) * width * 4,
                    pixels + static_cast<std::size_t>(row) * stride,
                    static_cast<std::size_t>(width) * 4);
    return image;
}

WindowGeometry window_geometry(::GtkWindow* window, WebKitWebView* webview) {
    WindowGeometry geometry;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    geometry.scale_factor = scale;
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle outer{0, 0, 0, 0};
    // The frame extents include the window manager's decorations, where it reports them, so outer
    // can be larger than the page area.
    if (native != nullptr)
        gdk_window_get_frame_extents(native, &outer);
    GtkAllocation client;
    gtk_widget_get_allocation(GTK_WIDGET(webview), &client);
    // The size comes from the webview's allocation. The position starts at the outer corner and is
    // replaced below once the webview has a GdkWindow.
    GdkRectangle inner{outer.x, outer.y, client.width, client.height};
    if (GdkWindow* content = gtk_widget_get_window(GTK_WIDGET(webview))) {
        gdk_window_get_origin(content, &inner.x, &inner.y);
        // A widget without a GdkWindow of its own draws in its parent's, so the origin found is
        // the parent's and the allocation offset must be added. With its own window the origin is
        // already the webview's.
        if (!gtk_widget_get_has_window(GTK_WIDGET(webview))) {
            inner.x += client.x;
            inner.y += client.y;
        }
    }
    if (native == nullptr) {
        // Not realised yet: the size it will have.
        gtk_window_get_size(window, &outer.width, &outer.height);
        // The allocation says nothing useful before the window is realised, so both rectangles
        // report the same size until then.
        inner.width = outer.width;
        inner.height = outer.height;
    }
    geometry.outer = to_physical(outer, scale);
    geometry.inner = to_physical(inner, scale);
    return geometry;
}

WindowTraits window_traits(::GtkWindow* window) {
    WindowTraits traits;
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    // An unrealised window has no state yet, so fullscreen and always_on_top read as false until
    // it is realised.
    const GdkWindowState state = native ? gdk_window_get_state(native) : GdkWindowState{};
    traits.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    traits.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
    traits.decorated = gtk_window_get_decorated(window);
    traits.resizable = gtk_window_get_resizable(window);
    // GTK 3 has no separate maximizable flag, so this follows resizable. The next trait is derived
    // as well: a window with a dialog type hint counts as not minimizable.
    traits.maximizable = traits.resizable;
    traits.minimizable = gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL;
    traits.closable = gtk_window_get_deletable(window);
    traits.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window));
    return traits;
}

Theme window_theme(::GtkWindow* window) {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    // The string returned is a copy that must be freed, and the argument list must end with a null
    // pointer.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    // Lowercasing first lets "Adwaita-dark" and "Adwaita:dark" both match the suffixes below. The
    // preference flag alone is enough for dark, whatever the theme is called.
    const std::string name = theme_name ? lower(theme_name) : std::string();
    g_free(theme_name);
    return prefer_dark || name.ends_with("-dark") || name.ends_with(":dark") ? Theme::dark
                                                                             : Theme::light;
}

void toggle_inspector(WebKitWebView* webview) {
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    // Builds without developer extras have no inspector to open.
    if (!webkit_settings_get_enable_developer_extras(settings))
        return;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(webview);
    if (webkit_web_inspector_is_attached(inspector) ||
        webkit_web_inspector_get_web_view(inspector) != nullptr)
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
}

namespace {

// The data of one menu entry, deleted with its signal connection. The callback is shared, so it
// lives as long as some entry still holds it.
struct PopupChoice {
    std::string id;
    std::shared_ptr<std::function<void(const std::string&)>> on_choice;
};

constexpr const char* POPUP_KEY = "brimly-popup-menu";

}  // namespace

Result<void> popup_menu_at_pointer(::GtkWindow* window,
                                   const Menu& menu,
                                   std::function<void(const std::string&)> on_choice) {
    GtkWidget* popup = gtk_menu_new();
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(on_choice));
    for (const MenuItem& item : menu.items) {
        GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(entry, item.enabled);
        auto* choice = new PopupChoice{item.id, shared};
        // GLib calls the second lambda when the connection goes away, normally as the entry is
        // destroyed, which frees the choice whether or not it was picked.
        g_signal_connect_data(
            entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                auto* chosen = static_cast<PopupChoice*>(data);
                (*chosen->on_choice)(chosen->id);
            }),
            choice, +[](gpointer data, GClosure*) { delete static_cast<PopupChoice*>(data); },
            GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(popup), entry);
    }
    // New widgets start hidden, so without this the menu would open without its entries.
    gtk_widget_show_all(popup);
    // The window's data owns the menu: the next popup or the window's end frees it.
    g_object_set_data_full(
        G_OBJECT(window), POPUP_KEY, popup,
        +[](gpointer data) { gtk_widget_destroy(GTK_WIDGET(data)); });
    // The menu is already stored on the window by now, so failing here does not lose it.
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    if (native == nullptr)
        return fail("the window is not shown");
    // A call from the page carries no input event, so place the menu at the pointer by hand.
    GdkRectangle at{0, 0, 1, 1};
    // The pointer position is relative to this GdkWindow and stays in logical pixels, as the popup
    // call expects. Without a pointer the menu opens at the window's top left corner.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(native));
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
        gdk_window_get_device_position(native, pointer, &at.x, &at.y, nullptr);
    gtk_menu_popup_at_rect(GTK_MENU(popup), native, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    return {};
}

}  // namespace framework::gtk
