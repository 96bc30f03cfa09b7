/*
 * Checks the autostart plugin from its string helpers up to its commands. The helper tests pass
 * literal values to autostart_dir, exec_word and desktop_entry_text and touch no files. The
 * AutostartCommands fixture starts a fake application for each test, with XDG_CONFIG_HOME pointing
 * at a temporary folder, and drives the plugin by page commands or through the plugin object. The
 * outcome is then checked in the answers and in the entry on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"
#include "plugin_fixture.hpp"
#include "plugins/autostart/autostart_entry.hpp"
#include "plugins/autostart/autostart_plugin.hpp"

namespace framework::plugins {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

TEST(AutostartDirTest, PrefersAnAbsoluteConfigHome) {
    EXPECT_EQ(*autostart_dir("/cfg", "/home/u"), "/cfg/autostart");
    EXPECT_EQ(*autostart_dir("relative", "/home/u"), "/home/u/.config/autostart");
    EXPECT_EQ(*autostart_dir(nullptr, "/home/u"), "/home/u/.config/autostart");
    // An empty config home is not absolute, so the home folder is tried next. That is relative as
    // well, and the result holds no value.
    EXPECT_FALSE(autostart_dir("", "relative"));
    EXPECT_FALSE(autostart_dir(nullptr, nullptr));
}

TEST(ExecWordTest, QuotesReservedCharacters) {
    // A space or a reserved character puts the word in double quotes, and inside them a quote,
    // dollar sign, backtick or backslash gets a backslash. A percent sign is doubled instead,
    // because a single one starts a field code in an Exec line. An empty argument needs the quotes
    // to remain a word.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/brimly", "/usr/bin/brimly"},
        {"/opt/Brimly Tessaro/app", "\"/opt/Brimly Tessaro/app\""},
        {"a\"b$c`d\\e", "\"a\\\"b\\$c\\`d\\\\e\""},
        {"100%", "100%%"},
        {"", "\"\""},
    };
    for (const auto& [argument, word] : cases)
        EXPECT_EQ(exec_word(argument), word) << argument;
}

TEST(DesktopEntryTest, EscapesTheExecLineAsAValue) {
    // The path's single backslash ends up as four in the text, which the literal below spells as
    // eight.
    const std::string text = desktop_entry_text("Brimly Tessaro", "/opt/a\\b/app", {});
    EXPECT_THAT(text, HasSubstr("[Desktop Entry]\nType=Application\n"));
    EXPECT_THAT(text, HasSubstr("\nName=Brimly Tessaro\n"));
    // The word's backslash is escaped for the Exec rules, then again as a value.
    EXPECT_THAT(text, HasSubstr("\nExec=\"/opt/a\\\\\\\\b/app\"\n"));
}

class AutostartCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        AppBuilder builder;
        // The explicit program path ends up in the Exec line, so the tests can compare it with a
        // fixed text.
        builder.plugin(std::make_unique<AutostartPlugin>(
            AutostartOptions{{}, std::nullopt, std::nullopt, "/opt/brimly/brimly-tessaro"}));
        builder.setup(&testing::open_main_window);
        auto app = fake::FakeApp::start(std::move(builder), testing::make_app_context());
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
    }
    fake::FakeAnswer invoke(const std::string& command) {
        return m_app->invoke("main", std::string(LOCAL_ORIGIN), command);
    }
    // The file is named after the product name that make_app_context sets, so the two have to
    // change together.
    std::filesystem::path entry() const {
        return m_config.path() / "autostart" / "Brimly Tessaro.desktop";
    }

    // The order of the members matters: the variable takes its value from the folder, and the
    // application is destroyed first, while both are still in place.
    TempDir m_config;
    testing::ScopedEnv m_env{"XDG_CONFIG_HOME", m_config.path().string()};
    std::unique_ptr<fake::FakeApp> m_app;
};

TEST_F(AutostartCommands, EnableDisableRoundTrip) {
    EXPECT_EQ(*invoke("plugin:autostart|is_enabled"), Json(false));
    ASSERT_EQ(*invoke("plugin:autostart|enable"), Json(nullptr));
    EXPECT_EQ(*invoke("plugin:autostart|is_enabled"), Json(true));
    EXPECT_THAT(testing::read_text(entry()), HasSubstr("\nExec=/opt/brimly/brimly-tessaro\n"));
    EXPECT_EQ(std::filesystem::status(entry()).permissions(), std::filesystem::perms(0644));
    // Enabling twice keeps one entry; disabling twice is fine.
    ASSERT_EQ(*invoke("plugin:autostart|enable"), Json(nullptr));
    ASSERT_EQ(*invoke("plugin:autostart|disable"), Json(nullptr));
    ASSERT_EQ(*invoke("plugin:autostart|disable"), Json(nullptr));
    EXPECT_EQ(*invoke("plugin:autostart|is_enabled"), Json(false));
    // The folder itself stays. Counting its entries also catches a leftover file under another
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry().parent_path()),
                            std::filesystem::directory_iterator()),
              0);
}

TEST_F(AutostartCommands, TheApplicationCallsThePluginDirectly) {
    auto* plugin = m_app->handle().plugin<AutostartPlugin>();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->enable());
    EXPECT_EQ(plugin->is_enabled(), true);
    ASSERT_TRUE(plugin->disable());
    EXPECT_EQ(plugin->is_enabled(), false);
}

TEST_F(AutostartCommands, AnUnreadableStateIsAnError) {
    // A file where the folder should be: the state cannot be read or written.
    std::ofstream(m_config.path() / "autostart") << "not a folder";
    auto enabled = invoke("plugin:autostart|is_enabled");
    ASSERT_FALSE(enabled);
    EXPECT_THAT(enabled.error(), HasSubstr("cannot read"));
    EXPECT_FALSE(invoke("plugin:autostart|enable"));
}

TEST(AutostartEntryTest, ANameCannotLeaveTheFolder) {
    TempDir dir;
    auto entry = AutostartEntry::create(dir.path(), "../x/y", "/bin/true", {});
    ASSERT_TRUE(entry);
    // Each slash becomes a dash, so the name stays a single path component. The name ".." has no
    // slash to replace and is refused.
    EXPECT_EQ(entry->path(), dir.path() / "..-x-y.desktop");
    EXPECT_FALSE(AutostartEntry::create(dir.path(), "..", "/bin/true", {}));
}

}  // namespace
}  // namespace framework::plugins
