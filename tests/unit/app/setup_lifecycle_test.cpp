/*
 * Checks what shell::setup_app builds at start-up and how the menu and run-event handlers behave
 * until the app quits. The SetupTest fixture prepares the environment and a sleeping helper
 * script, then starts a fake app whose setup callback calls setup_app. The tests read windows,
 * tray and managed state back from the backend, and wait wherever an effect arrives through the
 * event loop. The EndChildren tests leave setup_app out and register their own child processes, or
 * none, to check the clean-up at quit.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "agent_server/sidecar.hpp"
#include "app_fixture.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/lifecycle.hpp"
#include "desktop/setup.hpp"
#include "dictation.hpp"
#include "dispatcher.hpp"
#include "fake_audio_layer.hpp"
#include "support/temp_dir.hpp"

namespace {

using framework::fake::FakeApp;

const std::string PAGE_SCRIPT = "window.__TEST_GLOBALS__=1;";

// Whether `pid`, a child of this process, ended by SIGKILL.
bool killed(pid_t pid) {
    // Blocks until the child ends and then reaps it, so each pid can be asked about once. It also
    // needs the child not to have been reaped elsewhere, as waitpid would then give -1. A child
    // that was never killed sleeps out its 30 seconds, exits normally and yields false.
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class SetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("HELPMATE_STATE_DIR", m_state.path().c_str(), 1);
        // No login-shell capture: the test's own environment is the agent server's.
        ::setenv("SHLVL", "1", 1);
        // With exec the shell is replaced by sleep, so the spawned pid is the sleeping process
        // itself and killing it leaves no grandchild behind.
        shell_test::write_script(m_state.file("helper"), "#!/bin/sh\nexec sleep 30\n");
    }

    // Tests that need a desktop.json write it before calling this, because setup reads it while
    // the app starts. An empty argument selects the script from SetUp().
    void start(std::string helper = {}) {
        if (helper.empty())
            helper = m_state.file("helper");
        m_app = app_test::start_app(
            shell::make_invoke_handler({}),
            [helper, audio = m_audio](const framework::AppHandle& app) {
                // Dictation gets the fake audio layer, so setup needs no sound device. The shared
                // pointer is captured by value, which keeps the fake alive as long as the factory.
                auto make_dictation = [audio](const std::filesystem::path& state_dir) {
                    return vyx_stt::Dictation::create(state_dir / "models", audio->layer());
                };
                return shell::setup_app(app, shell::StartupValues{"t", PAGE_SCRIPT, 8765},
                                        shell::SetupServices{helper, make_dictation});
            },
            &shell::handle_run_event);
        ASSERT_TRUE(m_app);
    }

    // Gives null if setup did not register the state; the tests dereference the result directly
    // and so depend on that registration.
    std::shared_ptr<shell::KeepAwakeState> keep_awake() {
        return m_app->handle().try_state<shell::KeepAwakeState>();
    }

    // The app is declared last and therefore destroyed first, before the audio fake and the state
    // folder it was started with.
    shell_test::TempDir m_state;
    std::shared_ptr<vyx_stt::FakeAudio> m_audio = vyx_stt::FakeAudio::create();
    std::unique_ptr<FakeApp> m_app;
};

TEST_F(SetupTest, BuildsTheMainWindowAndTheTray) {
    start();
    auto main = m_app->backend().window_record("main");
    ASSERT_TRUE(main);
    const auto& config = main->config;
    EXPECT_EQ(config.title, "Brimly Tessaro");
    EXPECT_EQ(config.url, framework::WebviewUrl::app("index.html").resolved());
    EXPECT_EQ(config.inner_size.width, 1360);
    EXPECT_EQ(config.inner_size.height, 900);
    ASSERT_TRUE(config.min_inner_size);
    EXPECT_EQ(config.min_inner_size->width, 980);
    EXPECT_EQ(config.min_inner_size->height, 640);
    EXPECT_EQ(config.decorations, framework::Decorations::none);
    EXPECT_EQ(config.drag_drop, framework::DragDrop::page);
    ASSERT_TRUE(config.icon);
    EXPECT_EQ(config.icon->width, 32u);
    ASSERT_FALSE(config.init_scripts.empty());
    // The page script has to come last, after any other init scripts, and run in the main frame
    // only, so that embedded frames do not receive the globals it sets.
    EXPECT_EQ(config.init_scripts.back().source, PAGE_SCRIPT);
    EXPECT_EQ(config.init_scripts.back().frames, framework::FrameScope::main_frame_only);

    auto tray = m_app->backend().tray_record();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->config.tooltip, "Brimly Tessaro");
    EXPECT_TRUE(tray->config.icon_is_template);
    ASSERT_TRUE(tray->config.icon);
    // At four bytes per pixel, 7744 bytes make 1936 pixels.
    EXPECT_EQ(tray->config.icon->rgba.size(), 7744u);
    ASSERT_TRUE(tray->config.menu);
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : tray->config.menu->items)
        items.emplace_back(item.id, item.text);
    // Comparing vectors fixes the order of the items as well as their ids; the ids are what the
    // menu handler receives.
    EXPECT_EQ(items,
              (std::vector<std::pair<std::string, std::string>>{
                  {"open", "Open Brimly Tessaro"}, {"settings", "Settings"}, {"quit", "Quit"}}));

    ASSERT_TRUE(m_app->handle().try_state<shell::SidecarState>());
    ASSERT_TRUE(m_app->handle().try_state<vyx_stt::Dictation>());
    // No desktop.json was written in this test, so keep-awake starts off.
    EXPECT_FALSE(keep_awake()->active());
}

TEST_F(SetupTest, KeepAwakeIsRestoredFromDesktopJson) {
    // The unrelated key shows that other settings in the file do not stop keep_awake from being
    // read.
    shell_test::write_text(m_state.file("desktop.json"), R"({"other":1,"keep_awake":true})");
    start();
    EXPECT_TRUE(keep_awake()->active());
}

TEST_F(SetupTest, AMissingHelperLeavesKeepAwakeOff) {
    shell_test::write_text(m_state.file("desktop.json"), R"({"keep_awake":true})");
    // The helper cannot be spawned from this path. Setup must still succeed, since start() asserts
    // that the app exists, and the state must still be registered, only inactive.
    start(m_state.file("no-such-helper"));
    EXPECT_FALSE(keep_awake()->active());
}

TEST_F(SetupTest, SettingsShowsTheMainWindowAndTellsThePageOnce) {
    start();
    m_app->backend().choose_menu_item_for_testing("settings");
    // The choice is handled on the event loop, so the records are read only after the script has
    // turned up.
    ASSERT_TRUE(m_app->backend().wait_for_testing([](const framework::fake::FakeBackend& b) {
        return !b.evaluated_scripts("main").empty();
    }));
    auto main = m_app->backend().window_record("main");
    EXPECT_EQ(main->evaluated_scripts,
              std::vector<std::string>{
                  "window.dispatchEvent(new CustomEvent('helpmate:open-settings'))"});
    // The order matters to this check: the window is unminimised and shown before it is given
    // focus.
    EXPECT_EQ(main->requests, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(SetupTest, ReopenSecondInstanceAndOpenShowTheMainWindow) {
    start();
    m_app->backend().reopen_for_testing();
    m_app->backend().choose_menu_item_for_testing("open");
    // Ids are case-sensitive, so "Open" matches no item and adds nothing. Reopening, "open" and
    // the second instance each make three requests, 3 x 3 = 9; had "Open" counted as well, there
    // would be 12.
    m_app->backend().choose_menu_item_for_testing("Open");
    ASSERT_TRUE(m_app->backend().run_on_main_for_testing([&] {
        shell::on_second_instance(m_app->handle(), {"--file", "/tmp/x"}, "/");
    }));
    ASSERT_TRUE(m_app->backend().wait_for_testing([](const framework::fake::FakeBackend& b) {
        return b.window_record("main")->requests.size() >= 9;
    }));
    auto main = m_app->backend().window_record("main");
    EXPECT_EQ(main->requests.size(), 9u);
    // The second instance's arguments are not passed on to the page, and showing the window does
    // not open the settings.
    EXPECT_TRUE(main->evaluated_scripts.empty());
    EXPECT_FALSE(m_app->backend().quit_code());
}

TEST_F(SetupTest, NothingHappensOnceTheMainWindowIsGone) {
    start();
    m_app->backend().close_by_user_for_testing("main");
    // Calls the handler directly, as a late menu choice would, to show that it copes with a main
    // window that no longer exists.
    shell::handle_menu_event(m_app->handle(), {"settings"});
    EXPECT_TRUE(m_app->backend().evaluated_scripts("main").empty());
}

// Two sleeping children held the way setup holds the real ones.
TEST(EndChildren, QuitKillsBothChildrenOnceAndEndsWithZero) {
    pid_t pids[2] = {-1, -1};
    auto app = app_test::start_app(
        shell::make_invoke_handler({}),
        [&pids](const framework::AppHandle& handle) -> framework::Result<void> {
            auto server = util::spawn({"sleep", {"30"}, std::nullopt, {}, util::Stdio::pipe(), {}});
            auto helper = util::spawn({"sleep", {"30"}});
            if (!server || !helper)
                return framework::fail("could not start the children");
            // The pids are copied out first, because the child objects are moved into the managed
            // states below and the test needs the numbers after quitting.
            pids[0] = server->pid;
            pids[1] = helper->pid;
            handle.manage(std::make_shared<shell::SidecarState>(std::move(*server)));
            handle.manage(std::make_shared<shell::KeepAwakeState>(std::move(*helper)));
            return {};
        },
        &shell::handle_run_event);
    ASSERT_TRUE(app);
    (void)app->backend().run_on_main_for_testing(
        [&] { shell::handle_menu_event(app->handle(), {"quit"}); });
    // Quitting completes on the event loop; the exit code appearing is the sign that the pids and
    // states can be checked.
    ASSERT_TRUE(app->backend().wait_for_testing(
        [](const framework::fake::FakeBackend& b) { return b.quit_code().has_value(); }));
    EXPECT_EQ(app->backend().quit_code(), 0);
    EXPECT_TRUE(killed(pids[0]));
    EXPECT_TRUE(killed(pids[1]));
    // The states stay registered after quitting but no longer hold a child, which is what lets
    // end_children run again without effect.
    EXPECT_FALSE(app->handle().try_state<shell::SidecarState>()->holds_child());
    EXPECT_FALSE(app->handle().try_state<shell::KeepAwakeState>()->active());
    // A second round finds nothing to do.
    shell::end_children(app->handle());
}

TEST(EndChildren, NothingRegisteredIsSkipped) {
    auto app = app_test::start_app(shell::make_invoke_handler({}), {}, &shell::handle_run_event);
    ASSERT_TRUE(app);
    // Neither state was registered here, so both lookups come back empty and must be skipped. The
    // exit below passes through the run-event handler under the same condition.
    shell::end_children(app->handle());
    EXPECT_EQ(app->exit(0), 0);
}

}  // namespace
