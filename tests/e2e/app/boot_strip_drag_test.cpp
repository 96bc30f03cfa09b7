// The boot splash's strip moves the frameless main window: a real press and
// move of the pointer on the strip's product name, with no command for it.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <thread>

#include "desktop/setup.hpp"
#include "page_test_support.hpp"
#include "xtest_pointer.hpp"

namespace {

using namespace std::chrono_literals;
using framework::Json;
using page_test::eventually;
using page_test::on_main;

// Both distances divide evenly by the four steps of the drag, 30 and 20 pixels each.
constexpr int MOVE_X = 120;
constexpr int MOVE_Y = 80;

struct Point {
    int x = 0;
    int y = 0;
};

// The screen origin of the main window.
Point main_origin() {
    // Stays at 0,0 when no window matches. It calls GTK directly, so the test runs it through
    // `on_main`.
    Point at;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
        // A window may have no title, and has no GdkWindow until it is realized.
        if (title && std::string_view(title) == "Brimly Tessaro" && window)
            gdk_window_get_origin(window, &at.x, &at.y);
    }
    // Frees only the list; the windows in it belong to GTK.
    g_list_free(toplevels);
    return at;
}

TEST(BootStrip, PressAndMoveOnTheProductNameMovesTheWindow) {
    page_test::Reports reports;
    // No agent server: the page stays on its boot splash.
    auto app = page_test::build_shell_app({}, reports, [](const framework::AppHandle& app) {
        return shell::build_main_window(app, "window.__E2E__ = 1;");
    });
    ASSERT_TRUE(app) << app.error();
    framework::AppHandle handle = app->handle();

    page_test::Failures failures;
    (void)page_test::run_driven(*app, failures, [&] {
        const bool shown = failures.check(
            eventually([&] {
                // Asked again on each try, because the script does nothing until both the name and
                // the page's API exist. It reports the centre of the name in page coordinates.
                if (auto window = handle.get_window("main"))
                    (void)window->eval(
                        "(() => { const name = document.querySelector("
                        "'[data-testid=boot-splash] .titlebar-drag span');"
                        "if (!name || !window.__BRIMLY__) return;"
                        "const r = name.getBoundingClientRect();"
                        "window.__BRIMLY__.core.invoke('report', {name: [Math.round(r.left + "
                        "r.width / 2), Math.round(r.top + r.height / 2)]}); })();");
                return reports.wait_for("name", 300ms).has_value();
            }),
            "the boot splash did not show its strip");
        // Without the strip there is no point to press, so the drag is skipped and the failed
        // check stands.
        if (shown) {
            const Json name = (*reports.wait_for("name"))["name"];
            const Point before = on_main<Point>(handle, main_origin);
            // Screen position of the name's centre, taking the page's corner as the window's
            // origin. A window at 100,50 with the name at 40,10 is pressed at 140,60.
            const Point from{before.x + name[0].get<int>(), before.y + name[1].get<int>()};
            // Runs the step on the main thread but pauses on this one, so the main loop stays free
            // to handle the event. A sleep inside `on_main` would hold it up.
            auto pointer = [&](std::function<void()> step, std::chrono::milliseconds pause) {
                on_main<bool>(handle, [&] {
                    step();
                    return true;
                });
                std::this_thread::sleep_for(pause);
            };
            using framework::gtk::testing::move_pointer_to;
            pointer([&] { move_pointer_to(from.x, from.y); }, 200ms);
            // The longer pause gives the drag time to begin before the pointer moves.
            pointer(framework::gtk::testing::press_primary_button, 400ms);
            // Each target is worked out from the starting point, so the steps add up to exactly
            // the full distance: 30,20 at first and 120,80 at the fourth.
            for (int step = 1; step <= 4; ++step)
                pointer(
                    [&] {
                        move_pointer_to(from.x + MOVE_X * step / 4, from.y + MOVE_Y * step / 4);
                    },
                    100ms);
            pointer(framework::gtk::testing::release_primary_button, 400ms);
            const Point after = on_main<Point>(handle, main_origin);
            // Compares how far the window went, not where it ended, so its starting place does not
            // matter. Up to 4 pixels of difference pass on each axis: 116 to 124 across and 76 to
            // 84 down.
            failures.check(std::abs(after.x - before.x - MOVE_X) <= 4 &&
                               std::abs(after.y - before.y - MOVE_Y) <= 4,
                           "the window moved by " + std::to_string(after.x - before.x) + "," +
                               std::to_string(after.y - before.y));
        }
    });
}

}  // namespace
