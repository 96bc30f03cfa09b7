/*
 * Runs the event, window and app commands on a fake application and checks what reaches the page.
 * A command goes in through invoke() as if the main window's local page had sent it, and the
 * scripts or window requests it causes are then read back from the fake backend. Because emitted
 * events may still be queued on the main loop, some tests make an empty round trip through it
 * before they look.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "framework/events.hpp"

namespace framework {
namespace {

using fake::FakeAnswer;
using fake::FakeApp;
using testing::builder_with_main_window;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::local;
using testing::main_window;
using testing::REMOTE;
using testing::start;

// The event tests start the application with these keys; a command left out of the list would be
// refused before it reached its handler.
const std::vector<std::string> EVENT_GRANTS = {"plugin:event|listen", "plugin:event|unlisten",
                                               "plugin:event|emit", "plugin:event|emit_to"};

// Handler 17 is the page's callback number and becomes the first argument of dispatchEvent. The id
// that listen answers appears in the dispatched event and is also what unlisten needs to find the
// listener.
TEST(Events, NativeEmitReachesEveryListener) {
    auto app = start(builder_with_main_window(), EVENT_GRANTS);
    ASSERT_TRUE(app);
    auto id = app->invoke("main", local(), "plugin:event|listen",
                          {{"event", "progress"}, {"handler", 17}});
    ASSERT_TRUE(id) << id.error();
    ASSERT_TRUE(id->is_number_unsigned());

    app->handle().emit("progress", {{"done", 5}});
    app->handle().emit("other", 1);
    // Emits from other threads are posted; a round trip through the loop flushes them.
    ASSERT_TRUE(app->backend().run_on_main_for_testing([] {}));
    // ElementsAre accepts exactly one script, which also proves that the "other" event, with no
    // listener, produced none.
    EXPECT_THAT(app->backend().evaluated_scripts("main"),
                ElementsAre("window.__BRIMLY_INTERNALS__.dispatchEvent(17,{\"event\":\"progress\","
                            "\"id\":" +
                            id->dump() + ",\"payload\":{\"done\":5}});"));

    ASSERT_TRUE(app->invoke("main", local(), "plugin:event|unlisten",
                            {{"event", "progress"}, {"eventId", *id}}));
    app->handle().emit("progress", 2);
    // Without this flush the count below could still be 1 just because the second emit was waiting
    // in the queue.
    ASSERT_TRUE(app->backend().run_on_main_for_testing([] {}));
    EXPECT_EQ(app->backend().evaluated_scripts("main").size(), 1U);
}

// Three emits lead to two scripts: the emit_to for "elsewhere" succeeds but does not reach main. A
// target may be an object with a label or a bare string, and an omitted payload arrives as null.
TEST(Events, PageEmitAndEmitTo) {
    auto app = start(builder_with_main_window(), EVENT_GRANTS);
    ASSERT_TRUE(app);
    ASSERT_TRUE(
        app->invoke("main", local(), "plugin:event|listen", {{"event", "a"}, {"handler", 1}}));
    ASSERT_TRUE(
        app->invoke("main", local(), "plugin:event|emit", {{"event", "a"}, {"payload", "x"}}));
    ASSERT_TRUE(app->invoke("main", local(), "plugin:event|emit_to",
                            {{"target", {{"label", "elsewhere"}}}, {"event", "a"}}));
    ASSERT_TRUE(
        app->invoke("main", local(), "plugin:event|emit_to", {{"target", "main"}, {"event", "a"}}));
    const auto scripts = app->backend().evaluated_scripts("main");
    ASSERT_EQ(scripts.size(), 2U);
    EXPECT_THAT(scripts[0], HasSubstr("\"payload\":\"x\""));
    EXPECT_THAT(scripts[1], HasSubstr("\"payload\":null"));
}

// A handler number refers to a callback in the page that registered it, so after a navigation it
// must not be called in the new page.
TEST(Events, ListenersAreForgottenWhenThePageReloads) {
    auto app = start(builder_with_main_window(), EVENT_GRANTS);
    ASSERT_TRUE(app);
    ASSERT_TRUE(
        app->invoke("main", local(), "plugin:event|listen", {{"event", "a"}, {"handler", 1}}));
    ASSERT_EQ(app->backend().navigate_for_testing("main", "brimly://localhost/index.html"), true);
    app->handle().emit("a", 1);
    ASSERT_TRUE(app->backend().run_on_main_for_testing([] {}));
    EXPECT_TRUE(app->backend().evaluated_scripts("main").empty());
}

TEST(Events, NamesAreChecked) {
    auto app = start(builder_with_main_window(), EVENT_GRANTS);
    ASSERT_TRUE(app);
    auto bad =
        app->invoke("main", local(), "plugin:event|listen", {{"event", "a b"}, {"handler", 1}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
}

// A literal "</script>" would end an inline script element, and U+2028, the bytes E2 80 A8,
// counted as a line end inside older JavaScript strings. Both must arrive as escapes; escaping the
// "<" alone is enough for the tag.
TEST(Events, PayloadCannotBreakOutOfTheScript) {
    const std::string statement =
        event_dispatch_statement(1, "e", 2, Json("</script>\xE2\x80\xA8"));
    EXPECT_EQ(statement.find("</script>"), std::string::npos);
    EXPECT_EQ(statement.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_THAT(statement, HasSubstr("\\u003c/script>\\u2028"));
}

// No label is passed, so the commands apply to the window that calls. The window starts
// unmaximized, so toggle_maximize is recorded as "maximize" and is_maximized then answers true;
// the queries themselves leave no entry in requests.
TEST(WindowCommands, ActOnTheCallingWindow) {
    auto app =
        start(builder_with_main_window(),
              {"plugin:window|minimize", "plugin:window|toggle_maximize",
               "plugin:window|is_maximized", "plugin:app|version", "plugin:app|framework_version"});
    ASSERT_TRUE(app);
    EXPECT_EQ(app->invoke("main", local(), "plugin:window|minimize"), FakeAnswer(Json(nullptr)));
    EXPECT_EQ(app->invoke("main", local(), "plugin:window|toggle_maximize"),
              FakeAnswer(Json(nullptr)));
    EXPECT_EQ(app->invoke("main", local(), "plugin:window|is_maximized"), FakeAnswer(Json(true)));
    EXPECT_EQ(app->invoke("main", local(), "plugin:app|version"), FakeAnswer(Json("2.3.4")));
    EXPECT_EQ(app->invoke("main", local(), "plugin:app|framework_version"),
              FakeAnswer(Json(std::string(FRAMEWORK_VERSION))));
    auto record = app->backend().window_record("main");
    ASSERT_TRUE(record);
    EXPECT_THAT(record->requests, ElementsAre("minimize", "maximize"));
}

}  // namespace
}  // namespace framework
