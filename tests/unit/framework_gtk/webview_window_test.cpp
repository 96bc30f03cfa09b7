// Window behaviour of the GTK backend: sizes, icon, move drag, the quit shortcut, close.

#include "gtk_fixture.hpp"

namespace framework::gtk::testing {
namespace {

// The window reports its end into `destroyed` through a callback that holds this fixture. Each
// test keeps its window in a local variable, so the window is gone before the list is.
class WebviewWindowTest : public GtkFixture {
  protected:
    std::vector<std::string> destroyed;

    // The page key is the URL without its scheme, so the two must change together. Any
    // `config.url` given by the caller is overwritten. On a failed create this records the failure
    // and returns null, which is why tests assert on the pointer before they use it.
    std::unique_ptr<WebviewWindow> open(WebviewWindowConfig config,
                                        std::function<void()> quit_shortcut = {}) {
        pages["localhost/index.html"] = {"<!doctype html><body>window</body>"};
        config.url = "brimly://localhost/index.html";
        WebviewWindowEvents events;
        events.ipc = [](IpcRawCall, std::unique_ptr<IpcReply>) {};
        events.destroyed = [this](const std::string& label) { destroyed.push_back(label); };
        events.quit_shortcut = std::move(quit_shortcut);
        auto window =
            WebviewWindow::create(loop(), context(), std::move(config), std::move(events));
        EXPECT_TRUE(window.has_value());
        return window ? std::move(*window) : nullptr;
    }

    static PixelSize size_of(const WebviewWindow& window) {
        PixelSize size;
        gtk_window_get_size(window.window(), &size.width, &size.height);
        return size;
    }

    // Creating a window does not show it at once: the main loop has to run until GTK maps it.
    // Sizes and GDK windows are read only after this. Returns false if the window is not mapped
    // within 5 s.
    bool settle(const WebviewWindow& window) {
        return run_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window.window())); },
                         std::chrono::seconds(5));
    }
};

TEST_F(WebviewWindowTest, FramelessWindowKeepsItsMinimum) {
    WebviewWindowConfig config;
    config.label = "frameless";
    config.decorations = Decorations::None;
    config.inner_size = {640, 480};
    config.min_inner_size = PixelSize{400, 300};
    auto window = open(std::move(config));
    ASSERT_TRUE(window && settle(*window));
    EXPECT_FALSE(gtk_window_get_decorated(window->window()));
    PixelSize opened = size_of(*window);
    EXPECT_EQ(opened.width, 640);
    EXPECT_EQ(opened.height, 480);

    // The request is below the minimum on both axes, so 100x100 must end as 400x300.
    gtk_window_resize(window->window(), 100, 100);
    // The condition never holds, so this simply runs the loop for the whole 300 ms and gives the
    // resize time to take effect. The false result is expected.
    run_until([] { return false; }, std::chrono::milliseconds(300));
    PixelSize shrunk = size_of(*window);
    EXPECT_EQ(shrunk.width, 400);
    EXPECT_EQ(shrunk.height, 300);
}

TEST_F(WebviewWindowTest, DecoratedWindowPutsTheMinimumOnTheContent) {
    WebviewWindowConfig config;
    config.label = "decorated";
    config.min_inner_size = PixelSize{320, 200};
    // 16 x 16 pixels at four bytes each, 1024 bytes in all, which has to agree with the width and
    // height that follow.
    config.icon = RgbaIcon{std::vector<std::uint8_t>(16 * 16 * 4, 0x80), 16, 16};
    auto window = open(std::move(config));
    ASSERT_TRUE(window && settle(*window));
    // With decorations the minimum is a size request on the web view, not on the whole window, so
    // the title bar does not eat into the 320x200 content.
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(GTK_WIDGET(window->webview()), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_NE(gtk_window_get_icon(window->window()), nullptr);
}

TEST_F(WebviewWindowTest, MoveDragNeedsAPressThatIsStillHeld) {
    WebviewWindowConfig config;
    config.label = "drag";
    auto window = open(std::move(config));
    ASSERT_TRUE(window && settle(*window));
    // No press has been seen yet, so the drag is refused with a message instead of being started.
    EXPECT_EQ(window->begin_move_drag().error(), "no pointer button is pressed on the window");

    auto send = [&](GdkEventType type) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free drops a reference on the event's window, so the event must own one.
        // Without the extra reference the web view's GDK window would lose one that belongs to
        // GTK.
        event->button.window =
            GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window->webview()))));
        event->button.button = 1;
        event->button.x_root = 50;
        event->button.y_root = 60;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(
            event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(GTK_WIDGET(window->webview()), event);
        gdk_event_free(event);
    };
    // The press makes a drag possible and the release takes that away again, so the same call
    // succeeds first and fails after.
    send(GDK_BUTTON_PRESS);
    EXPECT_TRUE(window->begin_move_drag().has_value());
    send(GDK_BUTTON_RELEASE);
    EXPECT_FALSE(window->begin_move_drag().has_value());
}

// A key press as the X server would deliver it to the window: by key code and state.
void press_key(const WebviewWindow& window, guint keyval, GdkModifierType state) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // A fatal assertion in a helper leaves the helper alone; the calling test goes on.
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(
        gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count));
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window =
        GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window.window()))));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    // A symbol can sit on several keys or groups. The first entry is used, and code and group come
    // from that same entry so they describe one real key.
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
    gdk_event_set_device(
        event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    g_free(keys);
    gtk_widget_event(GTK_WIDGET(window.window()), event);
    gdk_event_free(event);
}

TEST_F(WebviewWindowTest, CtrlQInAnyWindowAsksToQuitAndOtherModifiersDoNot) {
    struct Case {
        const char* what;
        GdkModifierType state;
        int quits;
    };
    // Caps lock is in the table because it adds a bit to the state: a comparison of the whole
    // state with the control mask would miss that press.
    const Case cases[] = {
        {"ctrl+q", GDK_CONTROL_MASK, 1},
        {"ctrl+q with caps lock on", static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_LOCK_MASK),
         1},
        {"q alone", static_cast<GdkModifierType>(0), 0},
        {"alt+q", GDK_MOD1_MASK, 0},
    };
    int quits = 0;
    WebviewWindowConfig config;
    config.label = "studio";
    auto window = open(std::move(config), [&quits] { ++quits; });
    ASSERT_TRUE(window && settle(*window));
    for (const Case& c : cases) {
        // The counter runs on through the cases, so each one is judged by its difference. The
        // event is delivered synchronously, so no loop run is needed before the check.
        const int before = quits;
        press_key(*window, GDK_KEY_q, c.state);
        EXPECT_EQ(quits - before, c.quits) << c.what;
    }
}

TEST_F(WebviewWindowTest, CloseReportsTheLabelOnce) {
    WebviewWindowConfig config;
    config.label = "closing";
    config.title = "Closing";
    auto window = open(std::move(config));
    ASSERT_TRUE(window && settle(*window));
    EXPECT_EQ(window->title(), "Closing");
    window->close();
    // Closing completes in the main loop, so the object stays valid while `alive()` turns false.
    ASSERT_TRUE(run_until([&] { return !window->alive(); }, std::chrono::seconds(5)));
    EXPECT_EQ(destroyed, std::vector<std::string>{"closing"});
    // The object outlives its GTK window: after the close its methods still answer, with an empty
    // URL and a refused drag.
    EXPECT_EQ(window->url(), "");
    EXPECT_FALSE(window->begin_move_drag().has_value());
    // Destroying the object after its window has closed must not report the label a second time.
    window.reset();
    EXPECT_EQ(destroyed.size(), 1u);
}

}  // namespace
}  // namespace framework::gtk::testing
