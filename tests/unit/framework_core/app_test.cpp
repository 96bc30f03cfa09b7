/*
 * Runs whole applications on the fake backend and checks what a page, a window or the event
 * handler gets to see. A test usually starts the fixture application, acts through its handle or
 * through the backend's testing calls, and then reads answers, window records or run events. Some
 * effects reach the backend later than the handle, so those tests wait on a backend condition
 * before they assert. The tests also fix the order of things: setup before ready, the access check
 * before the command lookup, and an exit request before the exit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "app_fixture.hpp"
#include "framework/extract.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

using fake::FakeAnswer;
using fake::FakeApp;
using testing::builder_with_main_window;
using testing::EchoPlugin;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::KeptState;
using testing::local;
using testing::main_window;
using testing::REMOTE;
using testing::start;

// Counts how many values were destroyed.
struct Counted {
    explicit Counted(std::atomic<int>& d) : destroyed(&d) {}
    // Takes the pointer away from the source, so moved-from temporaries count nothing and each
    // value is counted once, by its last holder. Declaring this constructor also removes copying.
    Counted(Counted&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    ~Counted() {
        if (destroyed)
            ++*destroyed;
    }
    std::atomic<int>* destroyed;
};

TEST(App, SetupRunsOnceOnTheMainThreadBeforeReady) {
    // Declared before the application, so it outlives the setup step and the event handler that
    // write to it.
    std::vector<std::string> order;
    auto app = start(builder_with_main_window(&order), {},
                     [&order](const AppHandle&, const RunEvent& event) {
                         if (event.kind == RunEventKind::ready)
                             order.push_back("ready");
                     });
    ASSERT_TRUE(app);
    EXPECT_THAT(order, ElementsAre("setup on main", "ready"));
    // The plugin is found by its type, and set_up proves that the framework ran its setup as well
    // as the application's.
    auto* echo = app->handle().plugin<EchoPlugin>();
    ASSERT_NE(echo, nullptr);
    EXPECT_TRUE(echo->set_up);
}

TEST(App, SetupErrorEndsWithStatusOneAndNoReady) {
    AppBuilder builder;
    builder.setup([](const AppHandle&) -> Result<void> { return fail("Failed to setup app: no"); });
    // Calls FakeApp::start directly, because the fixture's start() would record the expected
    // failure as a test failure.
    auto app = FakeApp::start(std::move(builder), testing::make_context());
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error(), "Failed to setup app: no");
}

TEST(App, PluginSetupErrorFailsTheBuild) {
    class Broken final : public Plugin {
        std::string_view name() const override { return "broken"; }
        Result<void> setup(const AppHandle&) override { return fail("socket taken"); }
    };
    AppBuilder builder;
    builder.plugin(std::make_unique<Broken>());
    auto app = FakeApp::start(std::move(builder), testing::make_context());
    ASSERT_FALSE(app);
    // The plugin's own text gets the prefix "plugin broken: ", whereas an error from the
    // application's setup, as in the test above, arrives unchanged.
    EXPECT_EQ(app.error(), "plugin broken: socket taken");
}

// The expected answer is either a Json value or a failure text, so one table covers both outcomes.
struct DispatchCase {
    const char* name;
    const char* window;
    const char* origin;
    const char* command;
    Json payload;
    FakeAnswer expected;
};

TEST(App, DispatchesAfterTheAccessCheck) {
    auto app = start(builder_with_main_window(), {"plugin:echo|say", "plugin:echo|unregistered"});
    ASSERT_TRUE(app);
    // The refusals show the order of the steps. "plugin:echo|unregistered" is granted and so gets
    // as far as "not found", while the ungranted maximize stops at the access check. Names are
    // matched exactly: "Ping" and "ping " both miss "ping", and the trailing blank is kept, which
    // leaves two spaces in the error text.
    const DispatchCase cases[] = {
        {"app_command", "main", LOCAL_ORIGIN.data(), "ping", Json::object(), Json("pong")},
        {"app_command_remote", "main", REMOTE, "ping", Json::object(),
         fail("Command ping not allowed by ACL")},
        {"unknown_app_command", "main", LOCAL_ORIGIN.data(), "Ping", Json::object(),
         fail("Command Ping not found")},
        {"unknown_with_blank", "main", LOCAL_ORIGIN.data(), "ping ", Json::object(),
         fail("Command ping  not found")},
        {"plugin_command", "main", LOCAL_ORIGIN.data(), "plugin:echo|say", Json{{"text", "hi"}},
         Json("hi")},
        {"plugin_command_other_window", "studio", LOCAL_ORIGIN.data(), "plugin:echo|say",
         Json{{"text", "hi"}}, fail("Command plugin:echo|say not allowed by ACL")},
        {"plugin_command_not_granted", "main", LOCAL_ORIGIN.data(), "plugin:window|maximize",
         Json::object(), fail("Command plugin:window|maximize not allowed by ACL")},
        {"granted_but_unregistered", "main", LOCAL_ORIGIN.data(), "plugin:echo|unregistered",
         Json::object(), fail("Command plugin:echo|unregistered not found")},
        {"unanswered", "main", LOCAL_ORIGIN.data(), "dropped", Json::object(),
         fail(UNANSWERED_TEXT)},
    };
    for (const DispatchCase& c : cases) {
        const FakeAnswer answer = app->invoke(c.window, c.origin, c.command, c.payload);
        // Compares the kind of outcome first; the two branches below then read a value or an error
        // only when both sides have one.
        EXPECT_EQ(answer.has_value(), c.expected.has_value()) << c.name;
        if (answer && c.expected) {
            EXPECT_EQ(*answer, *c.expected) << c.name;
        }
        if (!answer && !c.expected) {
            EXPECT_EQ(answer.error(), c.expected.error()) << c.name;
        }
    }
}

// The handler resolves normally here. The failure arises when the answer is turned into text, and
// the page must receive it as a rejection instead of waiting for an answer that cannot be sent.
TEST(App, UnwritableAnswerRejectsWithTheWritersText) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    auto answer = app->invoke("main", local(), "bad_utf8");
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), HasSubstr("invalid UTF-8"));
}

// State is stored by type, one value for each. Reading it before it is managed fails with a text
// that names the command, and a second manage() returns false and leaves the first value in place,
// so read_state answers 1 and not 2.
TEST(App, ManagedStateKeepsTheFirstValue) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->invoke("main", local(), "read_state"),
              FakeAnswer(fail("state not managed for field `state` on command `read_state`. You "
                              "must call `.manage()` before using this command")));
    AppHandle handle = app->handle();
    EXPECT_TRUE(handle.manage(KeptState{1}));
    EXPECT_FALSE(handle.manage(KeptState{2}));
    EXPECT_EQ(app->invoke("main", local(), "read_state"), FakeAnswer(Json(1)));

    std::atomic<int> destroyed{0};
    EXPECT_TRUE(handle.manage(Counted(destroyed)));
    // Still 0 because the temporary was emptied by the move, which shows that the stored value is
    // alive.
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_FALSE(handle.manage(Counted(destroyed)));
    EXPECT_EQ(destroyed.load(), 1) << "the second value is dropped at once";
    EXPECT_NE(handle.try_state<Counted>(), nullptr);

    // The mutex makes this type neither copyable nor movable, so it can only be handed over
    // through a shared pointer. The lookup then uses Locked itself, not the pointer type.
    struct Locked {
        std::mutex mutex;
        int value = 9;
    };
    auto shared = std::make_shared<Locked>();
    EXPECT_TRUE(handle.manage(shared));
    EXPECT_EQ(handle.try_state<Locked>(), shared) << "a shared value is kept, not copied";
}

TEST(App, TaskCommandReachesTheWindowFromAWorker) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    // The worker answers after the handler has returned, and invoke still delivers the final
    // result.
    EXPECT_EQ(app->invoke("main", local(), "slow_task"), FakeAnswer(Json("shown")));
    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    EXPECT_THAT(record->requests, ElementsAre("show"));
    // An empty label means that no window made the call. An application command from the local
    // origin passes the access check even so, and the error comes from the task when it looks for
    // its window.
    EXPECT_EQ(app->backend().invoke_for_testing("", local(), "slow_task"),
              FakeAnswer(fail("current webview is not a WebviewWindow")));
}

TEST(App, WindowsAreUniqueByLabelAndGetTheirScripts) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    AppHandle handle = app->handle();
    auto again = handle.build_window(main_window());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "a window with label `main` already exists");

    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    // main_window() sets no URL, so this is the default page a window gets.
    EXPECT_EQ(record->config.url, "brimly://localhost/index.html");
    std::vector<std::string> scripts;
    for (const InitScript& script : record->config.init_scripts) {
        scripts.push_back(script.source);
        EXPECT_EQ(script.frames, FrameScope::main_frame_only);
    }
    // The order is part of the check: the window's own script comes last, after the plugin's, so
    // it can build on what the earlier ones define.
    EXPECT_THAT(scripts,
                ElementsAre("window.__API__ = 1;", "window.__ECHO__ = 1;", "window.__OWN__ = 1;"));

    WindowOptions studio;
    studio.label = "studio";
    studio.url = WebviewUrl::external("http://127.0.0.1:4100/?token=x");
    studio.on_navigation = [](const std::string& url) {
        return url.starts_with("http://127.0.0.1:4100/");
    };
    ASSERT_TRUE(handle.build_window(std::move(studio)));
    EXPECT_EQ(handle.get_window("studio")->url(), "http://127.0.0.1:4100/?token=x");
    // A refused navigation returns false; the accepted one after it returns true and is the one
    // that shows in url().
    EXPECT_EQ(app->backend().navigate_for_testing("studio", "https://example.com/"), false);
    EXPECT_EQ(app->backend().navigate_for_testing("studio", "http://127.0.0.1:4100/x"), true);
    EXPECT_EQ(handle.get_window("studio")->url(), "http://127.0.0.1:4100/x");

    // Closing frees the label at once, so the same label can be built again.
    ASSERT_TRUE(handle.get_window("studio")->close());
    EXPECT_FALSE(handle.get_window("studio"));
    WindowOptions rebuilt;
    rebuilt.label = "studio";
    EXPECT_TRUE(handle.build_window(std::move(rebuilt)));
}

TEST(App, PageCanCloseItsOwnWindow) {
    auto app = start(builder_with_main_window(), {"plugin:window|close"});
    ASSERT_TRUE(app);
    // The second window keeps the application running when "main" closes, so the missing quit code
    // below is meaningful.
    WindowOptions second;
    second.label = "second";
    ASSERT_TRUE(app->handle().build_window(std::move(second)));
    EXPECT_EQ(app->invoke("main", local(), "plugin:window|close"), FakeAnswer(Json(nullptr)));
    // The handle forgets the window as soon as the command has answered, but the backend may mark
    // its record closed a little later, hence the wait that follows.
    EXPECT_FALSE(app->handle().get_window("main"));
    ASSERT_TRUE(app->backend().wait_for_testing([](const fake::FakeBackend& b) {
        auto record = b.window_record("main");
        return record && record->closed;
    }));
    EXPECT_EQ(app->backend().open_window_labels(), std::vector<std::string>{"second"});
    EXPECT_FALSE(app->backend().quit_code()) << "another window is still open";
}

TEST(App, CloseAndRebuildInOneTurnKeepsTheNewWindow) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    AppHandle handle = app->handle();
    // Both steps run in one turn of the main thread, so the old window's closing may still be
    // pending when the new "main" is registered. That late event must not remove the new window. A
    // failed assertion in here leaves only the lambda, not the test.
    ASSERT_TRUE(app->backend().run_on_main_for_testing([&] {
        ASSERT_TRUE(handle.get_window("main")->close());
        WindowOptions again = main_window();
        again.title = "Again";
        ASSERT_TRUE(handle.build_window(std::move(again)));
    }));
    // An empty task queued behind the first gives work left over from that turn the chance to run
    // before the record is read.
    ASSERT_TRUE(app->backend().run_on_main_for_testing([] {}));
    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->closed);
    EXPECT_EQ(handle.get_window("main")->title(), "Again");
}

TEST(App, BackendWindowFailureIsReported) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    // Makes the backend refuse the next window only, so the fixture's own "main" has to exist
    // already.
    app->backend().fail_next_window_for_testing("no display");
    WindowOptions options;
    options.label = "other";
    auto built = app->handle().build_window(std::move(options));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), "no display");
    // The label must not stay taken after the failure, or a later attempt would be told that the
    // window exists.
    EXPECT_FALSE(app->handle().get_window("other"));
}

TEST(App, ExitDeliversExitRequestedThenExit) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->exit(3), 3);
    std::vector<std::pair<RunEventKind, std::optional<int>>> seen;
    for (const RunEvent& event : app->run_events())
        seen.emplace_back(event.kind, event.exit_code);
    // The ready event carries no code, while both exit events carry the 3 that was asked for.
    EXPECT_THAT(seen, ElementsAre(std::pair{RunEventKind::ready, std::optional<int>{}},
                                  std::pair{RunEventKind::exit_requested, std::optional<int>{3}},
                                  std::pair{RunEventKind::exit, std::optional<int>{3}}));
}

TEST(App, ClosingTheLastWindowRequestsExit) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    app->backend().close_by_user_for_testing("main");
    // The user's close reaches the quit decision through the event loop, so the test waits for the
    // quit code instead of reading it at once.
    ASSERT_TRUE(app->backend().wait_for_testing(
        [](const fake::FakeBackend& b) { return b.quit_code().has_value(); }));
    EXPECT_EQ(app->exit(0), 0);
    const auto events = app->run_events();
    // The three events are ready, the exit request and the exit; calling exit(0) after the
    // application has already quit adds no second request.
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[1].kind, RunEventKind::exit_requested);
    // A request caused by closing the last window has no code, which tells it apart from an
    // explicit exit such as the exit(3) above.
    EXPECT_FALSE(events[1].exit_code);
}

TEST(App, ReopenReachesTheHandler) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    app->backend().reopen_for_testing();
    const auto events = app->run_events();
    // Reopening adds one event after ready and does not start an exit.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].kind, RunEventKind::reopen);
}

TEST(App, TrayMenuEventsReachTheHandlerOnTheMainThread) {
    auto app = start(builder_with_main_window());
    ASSERT_TRUE(app);
    std::vector<std::string> chosen;
    TrayOptions tray;
    tray.tooltip = "Test";
    tray.menu = Menu{{{"open", "Open"}, {"quit", "Quit"}}};
    tray.on_menu_event = [&chosen](const AppHandle& handle, const MenuEvent& event) {
        EXPECT_TRUE(handle.main_thread().is_main_thread());
        chosen.push_back(event.id);
    };
    ASSERT_TRUE(app->handle().build_tray(std::move(tray)));
    auto record = app->backend().tray_record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->config.tooltip, "Test");
    ASSERT_TRUE(record->config.menu);
    EXPECT_EQ(record->config.menu->items.size(), 2U);
    // The result is read straight after this call without a wait, so the test relies on the
    // handler having run by the time it returns.
    app->backend().choose_menu_item_for_testing("quit");
    EXPECT_THAT(chosen, ElementsAre("quit"));
    TrayOptions bad;
    // A separate tray id rules out a clash with the first tray, so the refusal comes from the menu
    // item with the empty id.
    bad.id = "second";
    bad.menu = Menu{{{"", "Nameless"}}};
    EXPECT_FALSE(app->handle().build_tray(std::move(bad)));
}

}  // namespace
}  // namespace framework
