/*
 * Runs the real keep-awake helper against a message bus started for the test. The fixture starts
 * the bus daemon, points DBUS_SYSTEM_BUS_ADDRESS at it and can add the fake logind, whose record
 * file shows when the inhibitor is taken and released. The bus must be up before the fake logind,
 * and both before a helper that is meant to succeed. The failure tests leave out the fake logind
 * or the bus itself and expect a non-zero exit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "desktop/keep_awake.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace {

using shell_test::read_text;
using shell_test::ScopedEnv;
using shell_test::TempDir;

// Reads one line from a child's output pipe.
std::string read_line(int fd) {
    std::string line;
    char c = 0;
    // Reading one byte at a time leaves everything after the newline in the pipe. End of file or
    // an error ends the line early, so a child that dies silently gives an empty string.
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// A private message bus that stands in for the system bus; ended with the test.
class PrivateSystemBus : public ::testing::Test {
  protected:
    void SetUp() override {
        util::SpawnRequest request{"dbus-daemon", {"--session", "--nofork", "--print-address=1"}};
        request.stdin_stream = util::Stdio::null();
        request.stdout_stream = util::Stdio::pipe();
        auto daemon = util::spawn(request);
        ASSERT_TRUE(daemon.has_value()) << daemon.error();
        m_daemon = std::move(*daemon);
        // The daemon prints its address on stdout because of --print-address=1, and this read
        // blocks until it has done so.
        m_address = read_line(m_daemon->stdout_pipe->get());
        ASSERT_FALSE(m_address.empty());
        m_bus_env.emplace("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str());
    }
    void TearDown() override {
        // The fake logind is ended before the bus it is connected to. Either may be empty, as in
        // the test without logind or after a failed SetUp.
        for (auto* child : {&m_logind, &m_daemon}) {
            if (*child) {
                util::kill_child(**child);
                util::reap_child(**child);
            }
        }
    }

    void start_fake_logind() {
        util::SpawnRequest request{FAKE_LOGIND_PATH, {m_address, m_record}};
        request.stdout_stream = util::Stdio::pipe();
        auto logind = util::spawn(request);
        ASSERT_TRUE(logind.has_value());
        m_logind = std::move(*logind);
        // "ready" is printed after the name is owned, so a helper started from here on finds
        // logind on the bus.
        ASSERT_EQ(read_line(m_logind->stdout_pipe->get()), "ready");
    }

    // Polls every 20 ms for up to 10 s and returns the text last read rather than a bool, so a
    // failed comparison shows what was really recorded.
    std::string wait_for_record(const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read_text(m_record) != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return read_text(m_record);
    }

    static int exit_status_of(util::ChildProcess& child) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        // The waitpid above already collected the child, so the struct has to be told by hand.
        child.reaped = true;
        return status;
    }

    TempDir m_temp;
    // Built from m_temp, which must therefore stay declared before it.
    std::string m_record = m_temp.file("logind-record");
    std::optional<util::ChildProcess> m_daemon;
    std::optional<util::ChildProcess> m_logind;
    std::string m_address;
    std::optional<ScopedEnv> m_bus_env;
};

TEST_F(PrivateSystemBus, HelperHoldsTheInhibitorUntilKilled) {
    start_fake_logind();
    auto helper = shell::start_keep_awake(KEEP_AWAKE_HELPER_PATH);
    ASSERT_TRUE(helper.has_value());
    EXPECT_EQ(wait_for_record("Inhibit idle:sleep block\n"), "Inhibit idle:sleep block\n");
    // The pause gives a helper that quits after its call time to do so. With WNOHANG, waitpid then
    // returns 0 for a child that is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(::waitpid(helper->pid, nullptr, WNOHANG), 0) << "the helper must keep running";
    util::kill_child(*helper);
    const int status = exit_status_of(*helper);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // SIGKILL leaves the helper no chance to clean up, so the release comes from the kernel
    // closing its descriptor.
    EXPECT_EQ(wait_for_record("Inhibit idle:sleep block\nreleased\n"),
              "Inhibit idle:sleep block\nreleased\n");
}

TEST_F(PrivateSystemBus, HelperFailsWithoutLogind) {
    auto helper = shell::start_keep_awake(KEEP_AWAKE_HELPER_PATH);
    ASSERT_TRUE(helper.has_value());
    const int status = exit_status_of(*helper);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

TEST(KeepAwakeHelper, FailsWithoutASystemBus) {
    TempDir temp;
    // Nothing listens at this path in the new temporary directory, so the connection itself fails.
    const std::string address = "unix:path=" + temp.file("no-bus");
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", address.c_str());
    auto helper = shell::start_keep_awake(KEEP_AWAKE_HELPER_PATH);
    ASSERT_TRUE(helper.has_value());
    int status = 0;
    ASSERT_EQ(::waitpid(helper->pid, &status, 0), helper->pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
