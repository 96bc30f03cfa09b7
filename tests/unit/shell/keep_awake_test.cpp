/*
 * Tests the keep-awake setting in desktop.json and the helper process that the switch starts and
 * kills. Reads and writes on pipes and sockets run in a child with a time limit. The process tests
 * share a fixture whose script records its process id at each start, so a test can count starts
 * and then wait for that very process. A helper taken out of the state must be ended by the test,
 * while one left inside is killed along with the state.
 */
#include "desktop/keep_awake.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "desktop/desktop_settings.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_socket.hpp"

namespace {

namespace fs = std::filesystem;
using shell_test::bind_unix_socket;
using shell_test::read_text;
using shell_test::TempDir;
using shell_test::write_script;
using shell_test::write_text;

TEST(DesktopSettings, OnlyTheBooleanTrueTurnsKeepAwakeOn) {
    // After the two accepted texts come values of the wrong kind, roots that are not objects, and
    // files that are empty, cut off, followed by extra text or not valid UTF-8. The whole file
    // must be valid: a true that was read before the damage does not count.
    const std::pair<std::string, bool> cases[] = {
        {R"({"keep_awake":true})", true},
        {R"({ "other": [1, 2], "keep_awake" : true })", true},
        {R"({"keep_awake":false})", false},
        {R"({"keep_awake":"true"})", false},
        {R"({"keep_awake":1})", false},
        {R"({"keep_awake":null})", false},
        {R"([true])", false},
        {R"(true)", false},
        {"", false},
        {R"({"keep_awake":true)", false},
        {R"({"keep_awake":true} x)", false},
        {"{\"keep_awake\":true,\"n\":\"\xff\"}", false},
    };
    for (const auto& [text, expected] : cases) {
        TempDir temp;
        write_text(temp.path() / "desktop.json", text);
        EXPECT_EQ(shell::read_keep_awake_setting(temp.path()), expected) << text;
    }
    TempDir empty;
    EXPECT_FALSE(shell::read_keep_awake_setting(empty.path()));
}

TEST(DesktopSettings, WritesTheCompactObjectOverTheFile) {
    TempDir temp;
    const fs::path state = temp.path() / "not" / "yet";
    shell::write_keep_awake_setting(state, true);
    EXPECT_EQ(read_text(state / "desktop.json"), R"({"keep_awake":true})");
    // The old text is longer than the 20 characters that replace it, so a write that did not
    // truncate would leave a tail behind. The other keys are dropped, not merged.
    write_text(state / "desktop.json",
               R"({"keep_awake":true,"theme":"dark","padding":"........"})");
    shell::write_keep_awake_setting(state, false);
    EXPECT_EQ(read_text(state / "desktop.json"), R"({"keep_awake":false})");
}

// Runs `body` in a child and answers its exit status, or nothing when it is
// still running after `limit` (it is killed then), so a call that blocks fails
// the test instead of hanging it.
std::optional<int> exit_status_within(std::chrono::seconds limit,
                                      const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid answers 0 while the child is still running, so this checks every 10 ms
    // until it ends or the deadline passes.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // A child that is too late is killed and then waited for, so no zombie stays behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child that died from a signal also gives nothing, so callers cannot tell it from one that
    // ran out of time.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

TEST(DesktopSettings, ANonRegularEntryReadsAsOffAndIsNeverWaitedOn) {
    TempDir fifo;
    ASSERT_EQ(::mkfifo((fifo.path() / "desktop.json").c_str(), 0600), 0);
    TempDir link_to_fifo;
    ASSERT_EQ(::mkfifo((link_to_fifo.path() / "elsewhere").c_str(), 0600), 0);
    // The entry itself is a link, so a reader has to judge what it leads to before it risks a
    // blocking open.
    fs::create_symlink(link_to_fifo.path() / "elsewhere", link_to_fifo.path() / "desktop.json");
    TempDir socket_dir;
    const int listener = bind_unix_socket(socket_dir.path() / "desktop.json");
    ASSERT_GE(listener, 0);

    const std::pair<const char*, const TempDir*> cases[] = {
        {"fifo", &fifo}, {"link_to_fifo", &link_to_fifo}, {"socket", &socket_dir}};
    for (const auto& [name, state] : cases) {
        const fs::path entry = state->path() / "desktop.json";
        // fs::status follows links, so for the link this is the type of the pipe behind it.
        // Comparing it again after the write shows that no regular file took its place.
        const auto type = fs::status(entry).type();
        const auto read = exit_status_within(std::chrono::seconds(5), [&] {
            return shell::read_keep_awake_setting(state->path()) ? 1 : 0;
        });
        ASSERT_TRUE(read.has_value()) << name << ": the read blocked";
        EXPECT_EQ(*read, 0) << name;
        // Only coming back in time matters here; the child answers 0 whatever became of the write.
        const auto written = exit_status_within(std::chrono::seconds(5), [&] {
            shell::write_keep_awake_setting(state->path(), true);
            return 0;
        });
        EXPECT_TRUE(written.has_value()) << name << ": the write blocked";
        EXPECT_EQ(fs::status(entry).type(), type) << name;
    }
    ::close(listener);
}

TEST(KeepAwakeHelperPath, BesideTheExecutable) {
    EXPECT_EQ(shell::keep_awake_helper_path("/opt/brimly/bin/brimly-tessaro"),
              "/opt/brimly/bin/brimly-keep-awake");
    // Without a known executable path, the bare helper name is the answer.
    EXPECT_EQ(shell::keep_awake_helper_path(std::nullopt), "brimly-keep-awake");
}

// A helper that records each start and then idles until killed.
class KeepAwakeSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        m_helper = m_temp.file("helper");
        // "$$" is the shell's process id, and exec lets sleep take over that same process. The
        // recorded id is therefore the one the switch holds, and killing it leaves no separate
        // sleep running.
        write_script(m_helper, "#!/bin/sh\necho $$ >> \"$0.starts\"\nexec sleep 30\n");
        m_state = m_temp.file("state");
    }

    // Waits until the helper has written its first start line.
    std::string starts() {
        // Tries for at most about two seconds (100 times 20 ms), then returns whatever is there,
        // possibly nothing.
        for (int i = 0; i < 100 && read_text(m_helper + ".starts").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return read_text(m_helper + ".starts");
    }

    // The process must be a child of this one that nobody has waited for yet, since waitpid both
    // proves its end and collects it. A failed ASSERT leaves only this function, not the calling
    // test.
    static void expect_killed(pid_t pid) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    TempDir m_temp;
    std::string m_helper;
    std::string m_state;
};

TEST_F(KeepAwakeSwitch, OnTwiceStartsOneHelper) {
    shell::KeepAwakeState state(std::nullopt);
    EXPECT_TRUE(state.set(true, m_helper, m_state));
    EXPECT_TRUE(state.set(true, m_helper, m_state));
    EXPECT_TRUE(state.active());
    EXPECT_EQ(read_text(fs::path(m_state) / "desktop.json"), R"({"keep_awake":true})");
    const std::string recorded = starts();
    // A second helper would record itself a moment after its start, so the file is compared again
    // only after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_text(m_helper + ".starts"), recorded);
    auto child = state.take();
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(recorded, std::to_string(child->pid) + "\n");
    util::kill_child(*child);
    expect_killed(child->pid);
}

TEST_F(KeepAwakeSwitch, OffKillsTheHelperAndRecordsIt) {
    shell::KeepAwakeState state(std::nullopt);
    ASSERT_TRUE(state.set(true, m_helper, m_state));
    // The id must be read before switching off: a helper killed too early might never have written
    // it.
    const pid_t pid = std::stoi(starts());
    EXPECT_FALSE(state.set(false, m_helper, m_state));
    expect_killed(pid);
    EXPECT_EQ(read_text(fs::path(m_state) / "desktop.json"), R"({"keep_awake":false})");
    // Switching off again, with no helper left, must simply answer off.
    EXPECT_FALSE(state.set(false, m_helper, m_state));
}

TEST_F(KeepAwakeSwitch, FailedStartReadsAsOff) {
    shell::KeepAwakeState state(std::nullopt);
    // The file records the outcome and not the request: on was asked for, but false is stored
    // because nothing was started.
    EXPECT_FALSE(state.set(true, m_temp.file("missing-helper"), m_state));
    EXPECT_FALSE(state.active());
    EXPECT_EQ(read_text(fs::path(m_state) / "desktop.json"), R"({"keep_awake":false})");
}

TEST_F(KeepAwakeSwitch, RestoreFollowsTheFileAndDroppingTheStateKills) {
    EXPECT_FALSE(shell::restore_keep_awake(m_helper, m_state).has_value());
    shell::write_keep_awake_setting(m_state, true);
    auto child = shell::restore_keep_awake(m_helper, m_state);
    ASSERT_TRUE(child.has_value());
    // The id is copied first because the child is moved into the state, whose end of scope then
    // has to kill the helper.
    const pid_t pid = child->pid;
    { shell::KeepAwakeState state(std::move(child)); }
    expect_killed(pid);
    // The setting is still true at this point, so the empty answer comes from the failed start.
    EXPECT_FALSE(shell::restore_keep_awake(m_temp.file("missing-helper"), m_state).has_value());
}

TEST_F(KeepAwakeSwitch, AHelperThatEndedStillReadsAsOn) {
    const std::string quitter = m_temp.file("quitter");
    write_script(quitter, "#!/bin/sh\nexit 1\n");
    shell::KeepAwakeState state(std::nullopt);
    EXPECT_TRUE(state.set(true, quitter, m_state));
    // Gives the script time to exit, so that the next check sees a helper that has ended. Being
    // active means that a child is held, not that it still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(state.active());
    auto child = state.take();
    // The process has already ended, so it needs collecting but no kill.
    util::reap_child(*child);
}

}  // namespace
