// The framework's drag regions under a private X server: a real press and move
// of the pointer (XTest) on a region's text moves a frameless window, with no
// command sent for it; a double press asks to toggle maximize; a press on a
// control inside the region does neither.

#include <algorithm>
#include <nlohmann/json.hpp>

#include "gtk_fixture.hpp"
#include "test_scripts.hpp"
#include "xtest_pointer.hpp"

namespace framework::gtk::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The window starts at (200, 150) and the pointer travels (120, 80), which press_and_move divides
// into four steps of (30, 20).
constexpr int START_X = 200;
constexpr int START_Y = 150;
constexpr int MOVE_X = 120;
constexpr int MOVE_Y = 80;

// Window controls sit inside the strip as they do on the boot splash.
constexpr const char* STRIP_PAGE = R"(<!doctype html>
<body style="margin:0">
<div id="strip" data-brimly-drag-region="" style="display:flex;align-items:center;height:48px;gap:8px">
  <img alt="" width="16" height="16" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
  <span id="title" style="font-size:20px">Brimly Tessaro</span>
  <button id="close" style="width:60px;height:30px">x</button>
</div>
<script>
const centre = (id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
};
document.getElementById('close').addEventListener('click', () => { window.closeClicked = true; });
window.addEventListener('load', () => __BRIMLY__.core.invoke('report', {
  title: centre('title'), close: centre('close'),
  handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.brimlyWindow),
}));
</script>)";

struct Point {
    int x = 0;
    int y = 0;
};

// Tests call open() first: it creates the window and waits for the page's report, and the other
// helpers read both without checking that they are set.
class DragRegionTest : public GtkFixture {
  protected:
    std::vector<std::string> commands;
    // Element centres in page coordinates and the type of the window handler, as sent by the page
    // once it has loaded.
    std::optional<json> report;
    std::unique_ptr<WebviewWindow> window;

    void open() {
        // The page is registered before the window is created, as the window loads this address.
        pages["localhost/index.html"] = {STRIP_PAGE};
        WebviewWindowConfig config;
        config.label = "strip";
        config.url = "brimly://localhost/index.html";
        config.decorations = Decorations::None;
        config.inner_size = {500, 300};
        config.init_scripts = {{scripts::CORE}};
        WebviewWindowEvents events;
        // Every command the page sends is recorded, so a test can tell whether a drag went through
        // one.
        events.ipc = [this](IpcRawCall call, std::unique_ptr<IpcReply> reply) {
            commands.push_back(call.command);
            if (call.command == "report")
                report = std::get<Json>(call.payload);
            // Answered with null whatever the command, so the page's call doesn't stay pending.
            reply->resolve("null");
        };
        auto created =
            WebviewWindow::create(loop(), context(), std::move(config), std::move(events));
        ASSERT_TRUE(created.has_value()) << created.error();
        window = std::move(*created);
        gtk_window_move(window->window(), START_X, START_Y);
        ASSERT_TRUE(run_until([&] { return report.has_value(); })) << "the page sent no report";
        // The move above is a request to the X server and takes effect later, so the window gets
        // time to reach its place before its origin is read.
        pause(300ms);
    }

    void pause(std::chrono::milliseconds time) {
        // The condition is never true, so this runs for the full time. Unlike a sleep it keeps the
        // loop going, and GTK can handle input meanwhile.
        run_until([] { return false; }, time);
    }

    Point origin() const {
        Point at;
        // Asks for the current position in screen coordinates each time, so calls before and after
        // a drag can be compared.
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window->window())), &at.x, &at.y);
        return at;
    }

    Point on_screen(const char* element) const {
        Point at = origin();
        // Adds the element's centre to the window's origin: with the window at (200, 150), a
        // centre of (60, 24) gives (260, 174). This works because the page fills the frameless
        // window from its top left corner.
        return {at.x + (*report)[element][0].get<int>(), at.y + (*report)[element][1].get<int>()};
    }

    // Presses the primary button at `from`, moves in steps by the offset and releases.
    void press_and_move(Point from) {
        move_pointer_to(from.x, from.y);
        pause(200ms);
        press_primary_button();
        // Leaves time for the press to be handled and a drag to begin before the pointer moves.
        pause(400ms);
        for (int step = 1; step <= 4; ++step) {
            // Offsets count from the fixed start, not from the moving window. Multiplying before
            // dividing gives 30, 60, 90 and 120 across, so the last step lands on the full
            // distance.
            move_pointer_to(from.x + MOVE_X * step / 4, from.y + MOVE_Y * step / 4);
            pause(100ms);
        }
        release_primary_button();
        pause(400ms);
    }

    bool page_flag(const char* name) {
        // Empty until the script has answered, which lets the wait below tell "false" from "no
        // answer yet".
        std::optional<bool> value;
        webkit_web_view_evaluate_javascript(
            window->webview(), (std::string("window.") + name + " === true").c_str(), -1, nullptr,
            nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                // A script error gives a null answer. It is stored as false, so the wait ends at
                // once in that case too.
                JSCValue* answer = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                              result, nullptr);
                *static_cast<std::optional<bool>*>(data) = answer && jsc_value_to_boolean(answer);
                if (answer)
                    g_object_unref(answer);
            },
            &value);
        // The answer arrives through the main loop, so the loop must run for the callback to be
        // called. After five seconds without one the flag counts as false.
        run_until([&] { return value.has_value(); }, 5s);
        return value.value_or(false);
    }
};

TEST_F(DragRegionTest, PressAndMoveOnTheStripTextMovesTheWindow) {
    open();
    EXPECT_EQ((*report)["handler"], "undefined") << "the page can reach the framework's handler";
    Point before = origin();
    press_and_move(on_screen("title"));
    Point after = origin();
    // Four pixels of tolerance, as part of the movement may pass before the drag takes hold.
    EXPECT_NEAR(after.x - before.x, MOVE_X, 4);
    EXPECT_NEAR(after.y - before.y, MOVE_Y, 4);
    // The report from page load is in the list, so the check is that nothing else was added to it.
    for (const std::string& command : commands)
        EXPECT_EQ(command, "report") << "the drag went through a command";
}

TEST_F(DragRegionTest, DoublePressOnTheStripTogglesMaximize) {
    open();
    Point before = origin();
    Point title = on_screen("title");
    move_pointer_to(title.x, title.y);
    pause(200ms);
    double_press_primary_button();
    ASSERT_TRUE(run_until([&] {
        return std::ranges::count(commands, "plugin:window|internal_toggle_maximize") > 0;
    })) << "no toggle was asked for";
    pause(300ms);
    EXPECT_EQ(std::ranges::count(commands, "plugin:window|internal_toggle_maximize"), 1);
    Point after = origin();
    EXPECT_EQ(after.x, before.x) << "a double press is not a drag";
    EXPECT_EQ(after.y, before.y);
    // The pointer is free again: a later press and move still drags (once it can no longer
    // count as a third press).
    pause(1s);
    press_and_move(on_screen("title"));
    EXPECT_NEAR(origin().x - after.x, MOVE_X, 4);
}

TEST_F(DragRegionTest, AControlInsideTheStripStaysAControl) {
    open();
    Point before = origin();
    // The release lands (120, 80) away, well outside the 60 by 30 button, so this gesture is no
    // click on it. That is why a separate click follows.
    press_and_move(on_screen("close"));
    Point after = origin();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    // A plain click on it still reaches the page.
    Point close = on_screen("close");
    // Pressed and released in the same spot, so the page's click listener runs and sets the flag
    // read at the end.
    move_pointer_to(close.x, close.y);
    pause(200ms);
    press_primary_button();
    pause(100ms);
    release_primary_button();
    pause(300ms);
    EXPECT_TRUE(page_flag("closeClicked"));
}

}  // namespace
}  // namespace framework::gtk::testing
