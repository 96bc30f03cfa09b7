// The four plugins registered as the application registers them, on the fake
// backend with the application's real grants.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "fake_dialogs.hpp"
#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"
#include "plugin_fixture.hpp"
#include "plugins/autostart/autostart_plugin.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "plugins/single_instance/single_instance_plugin.hpp"

namespace framework::plugins {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialogRecord;
using testing::TempDir;

// Each test gets a fresh application with two windows, main and creation-studio, so that grants
// can be tried from both.
class RegisteredPlugins : public ::testing::Test {
  protected:
    void SetUp() override {
        AppBuilder builder;
        // The callback does nothing because no test here makes a second launch.
        builder.plugin(std::make_unique<SingleInstancePlugin>(
            [](const AppHandle&, const std::vector<std::string>&, const std::string&) {},
            SingleInstanceOptions{m_dir.path() / "state", ""}));
        // The fake dialogs write to the record that the fixture keeps in m_dialogs, which is how
        // the tests see what was asked.
        builder.plugin(
            std::make_unique<DialogPlugin>(std::make_unique<testing::FakeDialogs>(m_dialogs)));
        builder.plugin(std::make_unique<OpenerPlugin>());
        builder.plugin(std::make_unique<AutostartPlugin>());
        builder.setup([](const AppHandle& app) -> Result<void> {
            for (const char* label : {"main", "creation-studio"}) {
                WindowOptions window;
                window.label = label;
                if (auto built = app.build_window(std::move(window)); !built)
                    return fail(built.error());
            }
            return {};
        });
        auto app = fake::FakeApp::start(std::move(builder), testing::make_app_context());
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
    }
    fake::FakeAnswer invoke(const std::string& command,
                            Json args = Json::object(),
                            const std::string& window = "main") {
        return m_app->invoke(window, std::string(LOCAL_ORIGIN), command, std::move(args));
    }
    // The tests compare this text in full, so an error about arguments cannot pass for a refusal.
    static std::string refusal(const std::string& command) {
        return "Command " + command + " not allowed by ACL";
    }

    // Declared before the variables that take its path, and so removed after they are restored.
    // Both variables lead here, which keeps the tests away from the user's own runtime and
    // configuration folders.
    TempDir m_dir;
    testing::ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_dir.path().string()};
    testing::ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.path().string()};
    // Made before SetUp runs, because SetUp hands it to the fake dialogs.
    std::shared_ptr<FakeDialogRecord> m_dialogs = std::make_shared<FakeDialogRecord>();
    std::unique_ptr<fake::FakeApp> m_app;
};

TEST_F(RegisteredPlugins, TitleBarWindowCommandsRunAndTheOthersAreRefused) {
    for (const char* command : {"plugin:window|maximize", "plugin:window|set_title"}) {
        auto answer = invoke(command, {{"value", "x"}});
        ASSERT_FALSE(answer) << command;
        EXPECT_EQ(answer.error(), refusal(command));
    }
    // The close comes last, since the other two commands need the window open.
    for (const char* command :
         {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close"}) {
        auto answer = invoke(command);
        EXPECT_TRUE(answer) << command << ": " << answer.error();
    }
    // The close may land after its answer.
    EXPECT_TRUE(m_app->backend().wait_for_testing([](const fake::FakeBackend& backend) {
        // An absent record counts as not yet closed, so the wait goes on.
        auto record = backend.window_record("main");
        return record && record->closed;
    }));
    // The record can still be read after the window has closed, with the requests it received.
    auto record = m_app->backend().window_record("main");
    ASSERT_TRUE(record);
    // The toggle reaches the backend as maximize, since the window was not maximized. The refused
    // maximize command would leave the same entry, so only set_title can show here that a refused
    // command never reached the window.
    EXPECT_THAT(record->requests, ::testing::IsSupersetOf({"minimize", "maximize"}));
    EXPECT_THAT(record->requests, ::testing::Not(::testing::Contains("set_title")));
}

TEST_F(RegisteredPlugins, EveryCommandWithoutAGrantIsRefused) {
    const CommandAuthority& authority = m_app->handle().context().command_authority;
    // Counts the refused commands. Adding an ungranted command to the catalogue, or granting one
    // of those tried here, changes the total expected below.
    int refused = 0;
    for (const auto& [key, manifest] : authority.catalogue()) {
        // The catalogue is keyed by manifest, while commands are called by plugin name, so the key
        // is converted before the full name is put together, as in plugin:window|maximize.
        const std::string plugin = plugin_name_of_manifest(key);
        for (const auto& [id, permission] : manifest.permissions) {
            for (const std::string& command : permission.commands_allow) {
                const std::string name = "plugin:" + plugin + "|" + command;
                // Granted commands are skipped, as they would really run.
                if (authority.allowed().contains(name))
                    continue;
                auto answer = invoke(name);
                ASSERT_FALSE(answer) << name;
                EXPECT_EQ(answer.error(), refusal(name));
                ++refused;
            }
        }
    }
    // Every command has one allow- permission, so each was tried once.
    EXPECT_EQ(refused, 65);
    // None of the refused calls got as far as showing a dialog.
    EXPECT_TRUE(m_dialogs->messages.empty());
}

TEST_F(RegisteredPlugins, PluginCommandsAreRefusedOutsideTheMainWindow) {
    for (const char* command :
         {"plugin:dialog|message", "plugin:opener|open_url", "plugin:autostart|is_enabled"}) {
        // One set of arguments serves the three commands, so a missing message or address is not
        // what stops them.
        auto answer =
            invoke(command, {{"message", "x"}, {"url", "https://example.com/"}}, "creation-studio");
        ASSERT_FALSE(answer) << command;
        EXPECT_EQ(answer.error(), refusal(command));
    }
    // The window is the right one this time, but the origin is not the application's local page,
    // and that alone leads to the refusal.
    auto remote =
        m_app->invoke("main", "http://127.0.0.1:4100", "plugin:dialog|message", {{"message", "x"}});
    ASSERT_FALSE(remote);
    EXPECT_EQ(remote.error(), refusal("plugin:dialog|message"));
    EXPECT_TRUE(m_dialogs->messages.empty());
}

TEST_F(RegisteredPlugins, MessageServesAlertConfirmAndAsk) {
    // This stands for the user pressing cancel, and the command answers it with false.
    m_dialogs->accept = false;
    auto answer = invoke("plugin:dialog|message", {{"message", "Delete?"},
                                                   {"title", "Files"},
                                                   {"kind", "warning"},
                                                   {"buttons", "ok_cancel"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(false));
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    const MessageDialogOptions& shown = m_dialogs->messages[0];
    EXPECT_EQ(shown.message, "Delete?");
    EXPECT_EQ(shown.title, "Files");
    EXPECT_EQ(shown.kind, MessageKind::warning);
    EXPECT_EQ(shown.buttons, MessageButtons::ok_cancel);

    m_dialogs->accept = true;
    // Without the buttons key the dialog gets a single ok button, as the second record shows.
    EXPECT_EQ(*invoke("plugin:dialog|message", {{"message", "Hi"}}), Json(true));
    EXPECT_EQ(m_dialogs->messages[1].buttons, MessageButtons::ok);

    // An unknown word is reported as an error naming the key; it does not fall back to the default
    // that an omitted key gets.
    auto bad = invoke("plugin:dialog|message", {{"message", "x"}, {"buttons", "maybe"}});
    ASSERT_FALSE(bad);
    EXPECT_THAT(bad.error(), ::testing::StartsWith("invalid args `buttons` for command"));
    auto missing = invoke("plugin:dialog|message");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), ::testing::HasSubstr("missing required key message"));
}

TEST_F(RegisteredPlugins, OpenAndSaveAnswerPathsOrNull) {
    // The byte ff is not valid UTF-8 and cannot stand in a JSON string. The answer carries the
    // replacement character in its place, which is the bytes ef bf bd.
    m_dialogs->paths = {"/data/a.csv", std::string("/data/b\xff.csv")};
    auto many = invoke("plugin:dialog|open",
                       {{"multiple", true},
                        {"filters", Json::array({{{"name", "Tables"}, {"extensions", {"csv"}}}})}});
    ASSERT_TRUE(many) << many.error();
    EXPECT_EQ(*many, Json::array({"/data/a.csv", "/data/b\xef\xbf\xbd.csv"}));
    ASSERT_EQ(m_dialogs->choosers.size(), 1u);
    EXPECT_EQ(m_dialogs->choosers[0].first, FileDialogMode::open_files);
    EXPECT_EQ(m_dialogs->choosers[0].second.filters[0].extensions, std::vector<std::string>{"csv"});

    // The record still holds two paths. Without the multiple key the answer is the first one as a
    // plain string, not an array.
    EXPECT_EQ(*invoke("plugin:dialog|open", {{"directory", true}}), Json("/data/a.csv"));
    EXPECT_EQ(m_dialogs->choosers[1].first, FileDialogMode::open_folders);
    EXPECT_EQ(*invoke("plugin:dialog|save", {{"defaultPath", "/data/out.csv"}}),
              Json("/data/a.csv"));
    EXPECT_EQ(m_dialogs->choosers[2].second.default_path, std::filesystem::path("/data/out.csv"));

    m_dialogs->paths.clear();
    // No paths means that the user cancelled, which pages see as null.
    EXPECT_EQ(*invoke("plugin:dialog|save"), Json(nullptr));
    auto bad = invoke("plugin:dialog|open", {{"filters", "csv"}});
    ASSERT_FALSE(bad);
    EXPECT_THAT(bad.error(), ::testing::StartsWith("invalid args `filters` for command"));
}

TEST_F(RegisteredPlugins, PickFolderAnswersOnceWithThePathOrNothing) {
    auto* dialog = m_app->handle().plugin<DialogPlugin>();
    ASSERT_NE(dialog, nullptr);
    auto pick = [&] {
        // The promise makes the test strict: a second answer would throw in set_value, and get
        // waits until the first has arrived. The future is taken before the promise moves into the
        // callback.
        std::promise<std::optional<std::filesystem::path>> answer;
        auto future = answer.get_future();
        // The callback owns the promise, so it can be moved but not copied, and it is mutable
        // because set_value changes the promise.
        dialog->pick_folder([answer = std::move(answer)](auto folder) mutable {
            answer.set_value(std::move(folder));
        });
        return future.get();
    };
    m_dialogs->paths = {"/home/u/projects"};
    EXPECT_EQ(pick(), std::filesystem::path("/home/u/projects"));
    EXPECT_EQ(m_dialogs->choosers.back().first, FileDialogMode::open_folders);
    EXPECT_FALSE(m_dialogs->choosers.back().second.multiple);
    m_dialogs->paths.clear();
    // An empty list of paths reaches the caller as no value.
    EXPECT_EQ(pick(), std::nullopt);
}

TEST_F(RegisteredPlugins, PickFolderAfterTheLoopEndedAnswersNothing) {
    auto* dialog = m_app->handle().plugin<DialogPlugin>();
    m_app->exit(0);
    int calls = 0;
    // Starts with a value, so that finding none afterwards proves the callback has written to it.
    std::optional<std::filesystem::path> folder = "unset";
    dialog->pick_folder([&](auto answer) {
        ++calls;
        folder = std::move(answer);
    });
    // Checked straight after the call: once the loop has ended, the callback has to run before
    // pick_folder returns, or the caller would wait for an answer that never comes.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(folder, std::nullopt);
}

// alert() and confirm() stay the webview's own, which keeps them synchronous.
TEST_F(RegisteredPlugins, PagesGetTheLinkScriptAndKeepTheirOwnAlert) {
    auto record = m_app->backend().window_record("main");
    ASSERT_TRUE(record);
    std::vector<std::string> sources;
    for (const InitScript& script : record->config.init_scripts) {
        sources.push_back(script.source);
        // This is a plain text search, so even a comment in a script that mentions one of these
        // names fails the test.
        EXPECT_EQ(script.source.find("window.confirm"), std::string::npos);
        EXPECT_EQ(script.source.find("window.alert"), std::string::npos);
    }
    // The sources are compared whole, so the link script has to be an entry of its own and not
    // part of a longer script.
    EXPECT_THAT(sources, ::testing::Contains(std::string(opener_link_script())));
}

}  // namespace
}  // namespace framework::plugins
