/*
 * Exercises the commands that open and close the creation studio window, from the invoke call down
 * to the window record in the fake backend. The fixture builds two page windows, main and other,
 * so the same command can come from a permitted and a refused caller. open() and call() return the
 * command's answer, while studio() shows what was really built, reused or closed. The tests fix
 * who may call, when a window is reused or rebuilt, and where its page may navigate.
 */
#include "studio/studio_commands.hpp"

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "dispatcher.hpp"

namespace {

using framework::Json;
using framework::LOCAL_ORIGIN;

// At 22 characters this is just above the shortest token the address rules accept, which is 20.
const std::string TOKEN = "studioTokenStudioToken";
// Writes the slash before the query, as the normalised form has it, so the result can be compared
// directly with a window's stored URL.
std::string studio_address(int port, const std::string& token = TOKEN) {
    return "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token;
}

class StudioCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_app = app_test::start_app(
            shell::make_invoke_handler({}), [](const framework::AppHandle& app) {
                // If the first window fails, its error ends the setup and the second is not
                // attempted.
                if (auto built = app_test::build_page_window(app, "main"); !built)
                    return built;
                return app_test::build_page_window(app, "other");
            });
        ASSERT_TRUE(m_app);
    }

    // The defaults act as the main window on the app's own origin. Tests change the window label
    // or the origin to play another caller, and an empty label plays a caller without a window.
    framework::fake::FakeAnswer call(const std::string& command,
                                     Json payload = Json::object(),
                                     const std::string& window = "main",
                                     std::string origin = std::string(LOCAL_ORIGIN)) {
        return m_app->backend().invoke_for_testing(window, std::move(origin), command,
                                                   std::move(payload));
    }
    framework::fake::FakeAnswer open(const std::string& address,
                                     const std::string& window = "main") {
        return call("open_creation_studio", Json{{"url", address}}, window);
    }
    // Empty until a studio window has been built. A closed window keeps its record with closed
    // set, so a present record alone does not mean the window is open.
    std::optional<framework::fake::FakeWindowRecord> studio() {
        return m_app->backend().window_record("creation-studio");
    }

    std::unique_ptr<framework::fake::FakeApp> m_app;
};

TEST_F(StudioCommandsTest, OpensTheStudioWindowOnTheNormalisedAddress) {
    // The scheme is in capitals and the slash before the query is missing; the window must get the
    // repaired address, not the text as passed.
    EXPECT_EQ(open("HTTP://127.0.0.1:4100?token=" + TOKEN), Json(nullptr));
    auto record = studio();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->config.url, studio_address(4100));
    EXPECT_EQ(record->config.title, "Brimly Tessaro \u00b7 Creation Studio");
    EXPECT_EQ(record->config.inner_size.width, 1180);
    EXPECT_EQ(record->config.inner_size.height, 800);
    ASSERT_TRUE(record->config.min_inner_size);
    EXPECT_EQ(record->config.min_inner_size->width, 760);
    EXPECT_EQ(record->config.min_inner_size->height, 560);
    // The studio page comes from a different origin than the app's own pages, so none of its init
    // scripts may carry the API token global.
    for (const auto& script : record->config.init_scripts)
        EXPECT_EQ(script.source.find("__HELPMATE_API_TOKEN__"), std::string::npos);
}

TEST_F(StudioCommandsTest, OnlyTheMainWindowMayOpenOrClose) {
    struct Case {
        std::string command;
        Json payload;
        std::string error;
    };
    // The open case passes an unusable address on purpose. The answer is still the refusal and not
    // "Invalid studio address", which proves that the caller is checked before the address.
    for (const Case& c :
         {Case{"open_creation_studio", Json{{"url", "not an address"}},
               "Open the studio from Brimly Tessaro."},
          Case{"close_creation_studio", Json::object(), "Close the studio from Brimly Tessaro."}}) {
        auto answer = call(c.command, c.payload, "other");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_FALSE(studio());
    // Without a window the call fails while the calling window is being looked up, so the error
    // differs from the refusal above.
    auto detached = call("close_creation_studio", Json::object(), "");
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error(), "current webview is not a WebviewWindow");
}

TEST_F(StudioCommandsTest, ArgumentAndAddressErrors) {
    auto invalid = open(studio_address(4100, "short"));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), "Invalid studio address");
    auto missing = call("open_creation_studio");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "invalid args `url` for command `open_creation_studio`: command "
              "open_creation_studio missing required key url");
    // Neither a bad address nor a missing argument may leave a window behind.
    EXPECT_FALSE(studio());
}

TEST_F(StudioCommandsTest, SameOriginIsBroughtForwardAnotherIsRebuilt) {
    ASSERT_TRUE(open(studio_address(4100)));
    // Only the token differs, so the origin is the same. The existing window is shown and focused
    // but not reloaded, and both its URLs keep the first token.
    EXPECT_EQ(open(studio_address(4100, TOKEN + "Other")), Json(nullptr));
    auto reused = studio();
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->config.url, studio_address(4100));
    EXPECT_EQ(reused->current_url, studio_address(4100));
    EXPECT_EQ(reused->requests, (std::vector<std::string>{"show", "set_focus"}));

    // Another port means another origin, so the window is replaced under the same label. The
    // record must then be the new, open window and not the closed one.
    EXPECT_EQ(open(studio_address(4200)), Json(nullptr));
    auto rebuilt = studio();
    ASSERT_TRUE(rebuilt);
    EXPECT_FALSE(rebuilt->closed);
    EXPECT_EQ(rebuilt->config.url, studio_address(4200));
}

TEST_F(StudioCommandsTest, NavigationStaysOnTheStudioOrigin) {
    ASSERT_TRUE(open(studio_address(4100)));
    EXPECT_EQ(m_app->backend().navigate_for_testing("creation-studio", "https://example.com/"),
              false);
    // Differs from the studio address only in the port, which is enough to be refused; a new path
    // on the same port is allowed.
    EXPECT_EQ(m_app->backend().navigate_for_testing("creation-studio", "http://127.0.0.1:4101/"),
              false);
    EXPECT_EQ(m_app->backend().navigate_for_testing("creation-studio", "http://127.0.0.1:4100/a"),
              true);
}

TEST_F(StudioCommandsTest, TheStudioPageHasNoCommandAccess) {
    ASSERT_TRUE(open(studio_address(4100)));
    // Covers an app command, a studio command and a plugin command. The ACL answers before the
    // command runs, so close_creation_studio gives the ACL message here and not its own refusal.
    for (const char* command : {"app_version", "close_creation_studio", "plugin:app|version"}) {
        auto answer = call(command, Json::object(), "creation-studio", "http://127.0.0.1:4100");
        ASSERT_FALSE(answer) << command;
        EXPECT_EQ(answer.error(), std::string("Command ") + command + " not allowed by ACL");
    }
}

TEST_F(StudioCommandsTest, CloseAndBuildFailures) {
    // Closing when no studio is open counts as success.
    EXPECT_EQ(call("close_creation_studio"), Json(nullptr));
    // The backend's reason is replaced by a fixed message for the page. The failure must leave
    // nothing behind either, as the same address opens normally straight afterwards.
    m_app->backend().fail_next_window_for_testing("no window today");
    auto failed = open(studio_address(4100));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Could not open the studio");
    ASSERT_TRUE(open(studio_address(4100)));
    EXPECT_EQ(call("close_creation_studio"), Json(nullptr));
    // The window goes away on a later turn of the loop.
    EXPECT_TRUE(m_app->backend().wait_for_testing([](const framework::fake::FakeBackend& b) {
        auto record = b.window_record("creation-studio");
        return record && record->closed;
    }));
}

}  // namespace
