/*
 * Runs the autostart, folder chooser and update commands through the shell's own invoke handler,
 * with a fake app backend and fake dialogs in place of a desktop. start() assembles the plugins
 * and services and has to come before call(), which uses the app that start() stores. Autostart
 * entries go to a temporary folder and URLs to be opened are only recorded in m_opened, so side
 * effects can be checked without touching the user's session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app_fixture.hpp"
#include "dispatcher.hpp"
#include "fake_dialogs.hpp"
#include "plugins/autostart/autostart_plugin.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "support/temp_dir.hpp"

namespace {

using framework::Json;
using framework::LOCAL_ORIGIN;
namespace plugins = framework::plugins;

class PluginCommandsTest : public ::testing::Test {
  protected:
    // Returns void because gtest's fatal assertions, such as the one at the end, compile only in
    // void functions.
    void start(std::optional<std::filesystem::path> folder = std::nullopt) {
        std::vector<std::unique_ptr<framework::Plugin>> list;
        // Messages are dismissed; a folder chooser answers `folder`, or is cancelled.
        auto dialogs = std::make_shared<plugins::testing::FakeDialogRecord>();
        dialogs->accept = false;
        if (folder)
            dialogs->paths.push_back(std::move(*folder));
        list.push_back(std::make_unique<plugins::DialogPlugin>(
            std::make_unique<plugins::testing::FakeDialogs>(std::move(dialogs))));
        plugins::AutostartOptions autostart;
        autostart.dir = m_dir.path() / "autostart";
        autostart.program = "/usr/bin/true";
        list.push_back(std::make_unique<plugins::AutostartPlugin>(std::move(autostart)));
        shell::CommandServices services;
        services.release_feed = updates::release_feed();
        // The lookup is aimed at a loopback port where no listener is expected, so it fails at
        // once without leaving the machine.
        services.release_feed.endpoint = "http://127.0.0.1:9/releases/latest.json";
        services.open_url = [this](const std::string& url) -> framework::Result<void> {
            m_opened.push_back(url);
            return {};
        };
        m_app = app_test::start_app(
            shell::make_invoke_handler(std::move(services)),
            [](const framework::AppHandle& app) {
                return app_test::build_page_window(app, "main");
            },
            {}, std::move(list));
        ASSERT_TRUE(m_app);
    }

    framework::fake::FakeAnswer call(std::string command, Json payload = Json::object()) {
        return m_app->backend().invoke_for_testing("main", std::string(LOCAL_ORIGIN),
                                                   std::move(command), std::move(payload));
    }

    // Members are destroyed in reverse order, so the app goes first, while the vector that its
    // open_url callback writes to still exists.
    shell_test::TempDir m_dir;
    std::vector<std::string> m_opened;
    std::unique_ptr<framework::fake::FakeApp> m_app;
};

TEST_F(PluginCommandsTest, AutostartAnswersTheStateThatHolds) {
    start();
    auto missing = call("set_autostart");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "invalid args `enabled` for command `set_autostart`: command set_autostart missing "
              "required key enabled");
    // The rejected call above must not have changed anything, so the state is still off.
    EXPECT_EQ(call("get_autostart"), Json(false));
    EXPECT_EQ(call("set_autostart", Json{{"enabled", true}}), Json(true));
    EXPECT_EQ(call("get_autostart"), Json(true));
    EXPECT_EQ(call("set_autostart", Json{{"enabled", false}}), Json(false));
    EXPECT_EQ(call("get_autostart"), Json(false));
}

TEST_F(PluginCommandsTest, PickFolderAnswersThePathAsUtf8) {
    // The byte E9 on its own is not valid UTF-8. It comes back as U+FFFD, encoded EF BF BD, so the
    // answer remains valid text.
    start(std::filesystem::path("/home/u/caf\xe9"));
    EXPECT_EQ(call("pick_folder"), Json("/home/u/caf\xef\xbf\xbd"));
}

TEST_F(PluginCommandsTest, CancellingTheChooserAnswersNull) {
    start();
    EXPECT_EQ(call("pick_folder"), Json(nullptr));
}

TEST_F(PluginCommandsTest, InstallUpdateOpensNothingWhenTheLookupFails) {
    start();
    auto answer = call("install_update");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "UPDATE_NETWORK");
    EXPECT_TRUE(m_opened.empty());
}

}  // namespace
