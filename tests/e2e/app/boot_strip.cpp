/*
 * Runs the shell's app for display tests and turns a place in its page into screen coordinates for
 * real pointer input. The main loop runs inside drive_splash while the test's steps run on another
 * thread and reach GTK through page_test::on_main. A position combines what a script in the page
 * reports with the window's origin.
 */
#include "boot_strip.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string_view>
#include <thread>

#include "desktop/setup.hpp"
#include "xtest_pointer.hpp"

namespace boot_strip {
namespace {

using namespace std::chrono_literals;

// Matches the exact title, so a changed title leaves the helpers below without a window; null when
// nothing matches.
GtkWindow* main_window() {
    GtkWindow* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
        if (title && std::string_view(title) == "Brimly Tessaro")
            found = GTK_WINDOW(item->data);
    }
    g_list_free(toplevels);
    return found;
}

}  // namespace

void drive_splash(const Drive& drive) {
    page_test::Reports reports;
    auto app = page_test::build_shell_app({}, reports, [](const framework::AppHandle& app) {
        return shell::build_main_window(app, "window.__E2E__ = 1;");
    });
    ASSERT_TRUE(app) << app.error();
    const framework::AppHandle handle = app->handle();
    page_test::Failures failures;
    (void)page_test::run_driven(*app, failures, [&] { drive(handle, reports, failures); });
}

bool window_manager_can_maximize() {
    return gdk_x11_screen_supports_net_wm_hint(
        gdk_screen_get_default(), gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// The answer is also (0, 0) when the window is missing or not yet realized, since only an existing
// GdkWindow fills it in.
Point main_origin() {
    Point at;
    GtkWindow* window = main_window();
    if (GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr)
        gdk_window_get_origin(surface, &at.x, &at.y);
    return at;
}

bool main_is_maximized() {
    GtkWindow* window = main_window();
    return window && gtk_window_is_maximized(window);
}

std::optional<Point> product_name_on_screen(const framework::AppHandle& app,
                                            page_test::Reports& reports) {
    // Each poll sends the script again, because a run before the strip is in the page returns
    // without reporting.
    const bool shown = page_test::eventually([&] {
        if (auto window = app.get_window("main"))
            (void)window->eval(
                "(() => { const name = document.querySelector("
                "'[data-testid=boot-splash] .titlebar-drag span');"
                "if (!name || !window.__BRIMLY__) return;"
                "const r = name.getBoundingClientRect();"
                "window.__BRIMLY__.core.invoke('report', {name: [Math.round(r.left + "
                "r.width / 2), Math.round(r.top + r.height / 2)]}); })();");
        return reports.wait_for("name", 300ms).has_value();
    });
    if (!shown)
        return std::nullopt;
    const framework::Json name = (*reports.wait_for("name"))["name"];
    const Point origin = page_test::on_main<Point>(app, main_origin);
    // With the origin at (100, 50) and the name's middle at (60, 16) in the page, this gives (160,
    // 66).
    return Point{origin.x + name[0].get<int>(), origin.y + name[1].get<int>()};
}

void pointer_step(const framework::AppHandle& app,
                  const std::function<void()>& step,
                  std::chrono::milliseconds pause) {
    // The lambda returns true only because on_main needs a value to hand back. The pause then
    // blocks the calling thread, not the main loop, which stays free to handle the pointer events.
    page_test::on_main<bool>(app, [&] {
        step();
        return true;
    });
    std::this_thread::sleep_for(pause);
}

void double_press(const framework::AppHandle& app) {
    pointer_step(app, framework::gtk::testing::double_press_primary_button, 200ms);
}

}  // namespace boot_strip
