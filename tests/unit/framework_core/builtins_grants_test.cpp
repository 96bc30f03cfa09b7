// The framework's own commands against the application's real grants.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "builtins_fixture.hpp"
#include "context/permission_catalogue.hpp"
#include "framework/command.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

using fake::FakeAnswer;
using testing::call_from_main;
using ::testing::HasSubstr;

// Replaces just the command authority of the test context, so the name, version and identifier
// keep their known test values. The catalogue is used twice: to resolve the capability into
// grants, and again inside the authority that enforces them.
AppContext real_grants_context() {
    AppContext context = testing::make_context();
    auto resolved =
        resolve_capabilities(context::permission_catalogue(), {context::app_capability()});
    EXPECT_TRUE(resolved) << resolved.error();
    context.command_authority =
        CommandAuthority(context::permission_catalogue(), std::move(*resolved));
    return context;
}

// Every command of the catalogue as "plugin:<plugin>|<command>".
std::set<std::string> catalogue_keys() {
    // A set, because several permissions may allow the same command; each key must count once for
    // the number of refusals checked below to hold.
    std::set<std::string> keys;
    for (const auto& [key, manifest] : context::permission_catalogue())
        for (const auto& [id, permission] : manifest.permissions)
            for (const std::string& command : permission.commands_allow)
                keys.insert("plugin:" + plugin_name_of_manifest(key) + "|" + command);
    return keys;
}

// Resolves the same inputs as the fixture's application, so the result describes what that
// application allows. It is returned by value because the context it comes from is a temporary.
CommandGrants real_grants() {
    return real_grants_context().command_authority.allowed();
}

// Picks out keys whose handlers come from separate plugins. The fixture registers none of these,
// so such a key may be granted here and still have no handler.
bool is_plugin_of_its_own(const std::string& key) {
    return key.starts_with("plugin:dialog|") || key.starts_with("plugin:opener|") ||
           key.starts_with("plugin:autostart|");
}

// Each test gets a new application, so a closed or maximized window does not carry over. The fatal
// assertion in SetUp keeps a test body from running with a null app.
class RealGrants : public ::testing::Test {
  protected:
    void SetUp() override {
        app = testing::start_with_main(real_grants_context());
        ASSERT_TRUE(app);
    }
    std::unique_ptr<fake::FakeApp> app;
};

TEST_F(RealGrants, GrantedCommandsAnswerFromTheMainPage) {
    // HDMI-1 covers x from 0 to 1920, and its work area starts 32 pixels down, leaving 1080 - 32 =
    // 1048 in height. DP-2 continues at x 1920 and ends at 1920 + 2560 = 4480, with y from 0 to
    // 1440. This layout must be in place before the table runs, because the monitor rows depend on
    // it.
    app->backend().set_monitors_for_testing(
        {{"HDMI-1", {{0, 0}, {1920, 1080}}, {{0, 32}, {1920, 1048}}, 1.0, true},
         {"DP-2", {{1920, 0}, {2560, 1440}}, {{1920, 0}, {2560, 1440}}, 2.0, false}});
    const Json hdmi = {
        {"name", "HDMI-1"},
        {"size", {{"width", 1920}, {"height", 1080}}},
        {"position", {{"x", 0}, {"y", 0}}},
        {"workArea",
         {{"position", {{"x", 0}, {"y", 32}}}, {"size", {{"width", 1920}, {"height", 1048}}}}},
        {"scaleFactor", 1.0}};
    struct Case {
        const char* command;
        Json payload;
        Json answer;
    };
    // A nullptr answer means success with a JSON null, not a failure. The point (3000, 2000) lies
    // within DP-2's width but below its 1440 height, so no monitor matches. Joining "a", "b/" and
    // "../c" gives "a/b/../c", which shortens to "a/c". Json::array is spelled out so that a list
    // of one element stays a list.
    const Case cases[] = {
        {"plugin:app|name", Json::object(), "Test App"},
        {"plugin:app|version", Json::object(), "2.3.4"},
        {"plugin:app|identifier", Json::object(), "org.example.test"},
        {"plugin:app|framework_version", Json::object(), std::string(FRAMEWORK_VERSION)},
        {"plugin:app|supports_multiple_windows", Json::object(), true},
        {"plugin:app|bundle_type", Json::object(), nullptr},
        {"plugin:app|register_listener", {{"event", "backButton"}, {"handler", 3}}, nullptr},
        {"plugin:app|remove_listener", {{"event", "backButton"}, {"channelId", 3}}, nullptr},
        {"plugin:window|get_all_windows", Json::object(), Json::array({"main"})},
        {"plugin:window|title", Json::object(), "Main"},
        {"plugin:window|inner_size", Json::object(), {{"width", 1100}, {"height", 720}}},
        {"plugin:window|outer_size", {{"label", "main"}}, {{"width", 1100}, {"height", 720}}},
        {"plugin:window|inner_position", Json::object(), {{"x", 0}, {"y", 0}}},
        {"plugin:window|outer_position", Json::object(), {{"x", 0}, {"y", 0}}},
        {"plugin:window|scale_factor", Json::object(), 1.0},
        {"plugin:window|is_decorated", Json::object(), true},
        {"plugin:window|is_resizable", Json::object(), true},
        {"plugin:window|is_fullscreen", Json::object(), false},
        {"plugin:window|is_always_on_top", Json::object(), false},
        {"plugin:window|is_closable", Json::object(), true},
        {"plugin:window|is_enabled", Json::object(), true},
        {"plugin:window|is_visible", Json::object(), true},
        {"plugin:window|theme", Json::object(), "light"},
        {"plugin:window|primary_monitor", Json::object(), hdmi},
        {"plugin:window|current_monitor", Json::object(), hdmi},
        {"plugin:window|monitor_from_point", {{"x", 3000}, {"y", 2000}}, nullptr},
        {"plugin:window|activity_name", Json::object(), nullptr},
        {"plugin:window|scene_identifier", Json::object(), nullptr},
        {"plugin:webview|get_all_webviews", Json::object(),
         Json::array({{{"label", "main"}, {"windowLabel", "main"}}})},
        {"plugin:webview|webview_position", Json::object(), {{"x", 0}, {"y", 0}}},
        {"plugin:webview|webview_size", Json::object(), {{"width", 1100}, {"height", 720}}},
        {"plugin:webview|internal_toggle_devtools", Json::object(), nullptr},
        {"plugin:path|join", {{"paths", {"a", "b/", "../c"}}}, "a/c"},
        {"plugin:path|is_absolute", {{"path", "/etc"}}, true},
        {"plugin:event|emit", {{"event", "ping"}}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_from_main(*app, c.command, c.payload), FakeAnswer(c.answer)) << c.command;
    }
    auto monitors = call_from_main(*app, "plugin:window|available_monitors");
    ASSERT_TRUE(monitors) << monitors.error();
    ASSERT_EQ(monitors->size(), 2U);
    EXPECT_EQ((*monitors)[1]["name"], "DP-2");
    EXPECT_EQ((*monitors)[1]["scaleFactor"], 2.0);
    // The point (2000, 10) is past HDMI-1's right edge at 1920 and so belongs to DP-2.
    EXPECT_EQ(call_from_main(*app, "plugin:window|monitor_from_point", {{"x", 2000}, {"y", 10}})
                  ->at("name"),
              "DP-2");
    // The fake backend knows no pointer: the backend's own error comes back.
    EXPECT_EQ(call_from_main(*app, "plugin:window|cursor_position"),
              FakeAnswer(fail(BackendWindow::NOT_AVAILABLE_TEXT)));
}

// The order matters, as each query reads the state left by the operation before it: the first
// toggle maximizes, the internal toggle restores. Plain maximize is refused although toggling is
// granted, since grants go by command name and not by effect. Closing comes last because the other
// calls need the window.
TEST_F(RealGrants, TitleBarOperationsRunWhileMaximizeAndSetTitleAreRefused) {
    EXPECT_EQ(call_from_main(*app, "plugin:window|maximize"),
              FakeAnswer(fail("Command plugin:window|maximize not allowed by ACL")));
    EXPECT_EQ(call_from_main(*app, "plugin:window|set_title", {{"title", "x"}}),
              FakeAnswer(fail("Command plugin:window|set_title not allowed by ACL")));
    EXPECT_EQ(call_from_main(*app, "plugin:window|minimize"), FakeAnswer(Json(nullptr)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|is_minimized"), FakeAnswer(Json(true)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|toggle_maximize"), FakeAnswer(Json(nullptr)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|is_maximized"), FakeAnswer(Json(true)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|internal_toggle_maximize"),
              FakeAnswer(Json(nullptr)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|is_maximized"), FakeAnswer(Json(false)));
    EXPECT_EQ(call_from_main(*app, "plugin:window|close"), FakeAnswer(Json(nullptr)));
    // The window goes away on a later turn of the loop.
    EXPECT_TRUE(app->backend().wait_for_testing([](const fake::FakeBackend& backend) {
        auto main = backend.window_record("main");
        return main && main->closed;
    }));
    // The record stays readable after the window has closed, so the whole run can be searched for
    // a set_title that got past the refusal.
    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    EXPECT_THAT(record->requests, ::testing::Not(::testing::Contains("set_title")));
}

// Each granted key of the framework core reaches a handler of its own: the
// answer may be an argument error, never "not found".
TEST_F(RealGrants, EveryGrantedFrameworkCommandIsImplemented) {
    const CommandGrants grants = real_grants();
    // Pins the size of the real grants, so any added or removed grant has to be reflected here. It
    // also keeps the loop from passing on an empty map.
    ASSERT_EQ(grants.size(), 107U);
    for (const auto& [key, entries] : grants) {
        // Running close would take away the window from which the remaining keys are called.
        if (is_plugin_of_its_own(key) || key == "plugin:window|close")
            continue;
        // The payload is an empty object, so commands with required arguments answer with an
        // argument error. That still shows that a handler was reached; just the not-found text
        // counts as a failure.
        auto answer = call_from_main(*app, key);
        if (!answer) {
            EXPECT_NE(answer.error(), command_not_found_text(key)) << key;
        }
    }
}

// Walks the catalogue minus the grants. A refusal must come before any effect, so besides the
// error text the window's record is checked at the end.
TEST_F(RealGrants, CatalogueCommandsWithoutAGrantNeverRun) {
    const CommandGrants grants = real_grants();
    std::size_t refused = 0;
    for (const std::string& key : catalogue_keys()) {
        if (grants.contains(key))
            continue;
        ++refused;
        // The label gives window commands a real target, so one that did run could leave a trace
        // in the record.
        EXPECT_EQ(call_from_main(*app, key, {{"label", "main"}}),
                  FakeAnswer(fail("Command " + key + " not allowed by ACL")));
    }
    // Without the count, the test would also pass if the catalogue were empty or everything in it
    // were granted.
    EXPECT_EQ(refused, 65U);
    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(record->requests.empty()) << record->requests.front();
    EXPECT_FALSE(record->closed);
}

// A grant depends on both the window and the origin of the page. The same inner_size call succeeds
// from main's local page, but not from a remote origin in main; path|join succeeds from main, but
// not from the local page of another window.
TEST_F(RealGrants, OtherWindowsAndRemotePagesGetNothing) {
    EXPECT_EQ(app->invoke("main", "http://127.0.0.1:4100", "plugin:window|inner_size"),
              FakeAnswer(fail("Command plugin:window|inner_size not allowed by ACL")));
    // The window is built on the main loop. A fatal assertion inside the lambda leaves just the
    // lambda, so the test itself goes on after a failed build.
    ASSERT_TRUE(app->backend().run_on_main_for_testing([&] {
        WindowOptions options;
        options.label = "creation-studio";
        ASSERT_TRUE(app->handle().build_window(std::move(options)));
    }));
    EXPECT_EQ(app->invoke("creation-studio", std::string(LOCAL_ORIGIN), "plugin:path|join",
                          {{"paths", {"a"}}}),
              FakeAnswer(fail("Command plugin:path|join not allowed by ACL")));
}

}  // namespace
}  // namespace framework
