/*
 * Covers the way from finding the server executable to running it. The first tests check the
 * ordered list of candidate paths and the choice among them on a real directory tree. The fixture
 * then launches a fake server that writes its arguments, environment and descriptors to the file
 * named by FAKE_SERVER_RECORD, and parse_record turns that text into a Record for the assertions.
 * The environment is set before each launch, because the launch reads the state folder, the shell
 * and the proxy list from it.
 */
#include "agent_server/sidecar.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using shell_test::read_text;
using shell_test::ScopedEnv;
using shell_test::TempDir;
using shell_test::write_script;
using shell_test::write_text;

TEST(SidecarCandidates, SevenPathsInOrder) {
    // The order is the rule under test: the resource folder first, then the executable's own
    // folder, then the Resources folder beside it, and last the plain server name next to the
    // executable.
    const shell::SidecarLocations locations{"/res", "/app/Contents/MacOS/brimly"};
    EXPECT_EQ(shell::sidecar_candidates(locations),
              (std::vector<std::string>{
                  "/res/sidecar/brimly-tessaro-service",
                  "/res/sidecar/taskhand-server",
                  "/app/Contents/MacOS/sidecar/brimly-tessaro-service",
                  "/app/Contents/MacOS/sidecar/taskhand-server",
                  "/app/Contents/Resources/sidecar/brimly-tessaro-service",
                  "/app/Contents/Resources/sidecar/taskhand-server",
                  "/app/Contents/MacOS/taskhand-server",
              }));
    // Without a resource folder its two paths drop out, and an executable directly under the root
    // has no parent folder to hold Resources, which leaves three of the seven. The path "/" names
    // no executable, so it yields none.
    EXPECT_EQ(shell::sidecar_candidates({std::nullopt, "/brimly"}),
              (std::vector<std::string>{"/sidecar/brimly-tessaro-service",
                                        "/sidecar/taskhand-server", "/taskhand-server"}));
    EXPECT_TRUE(shell::sidecar_candidates({std::nullopt, "/"}).empty());
}

TEST(SidecarExecutable, FirstRegularFileWins) {
    TempDir temp;
    const fs::path res = temp.path() / "res";
    const fs::path bin = temp.path() / "app" / "bin";
    // This folder bears the name of the first candidate, so a bare existence check would pick it;
    // the search has to pass over it to the file in bin.
    fs::create_directories(res / "sidecar" / "brimly-tessaro-service");  // a folder
    fs::create_directories(bin / "sidecar");
    write_text(bin / "sidecar" / "brimly-tessaro-service", "");
    const shell::SidecarLocations locations{res.string(), (bin / "brimly").string()};
    EXPECT_EQ(shell::sidecar_executable(locations),
              (bin / "sidecar" / "brimly-tessaro-service").string());

    // A link whose target does not exist must be skipped too, so the answer stays the same as
    // before.
    fs::create_symlink(temp.path() / "nowhere", res / "sidecar" / "taskhand-server");
    EXPECT_EQ(shell::sidecar_executable(locations),
              (bin / "sidecar" / "brimly-tessaro-service").string());

    // The link goes first so that this path can hold a regular file of its own. It ranks above the
    // bin folder, so the answer now changes.
    fs::remove(res / "sidecar" / "taskhand-server");
    write_text(res / "sidecar" / "taskhand-server", "");
    EXPECT_EQ(shell::sidecar_executable(locations), (res / "sidecar" / "taskhand-server").string());

    // With no location there is no candidate, and a fixed path is returned instead of an empty
    // result.
    EXPECT_EQ(shell::sidecar_executable({std::nullopt, std::nullopt}), shell::SIDECAR_MISSING_PATH);
}

// What the fake server recorded: arguments, environment, descriptors.
struct Record {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::map<int, std::string> fds;
};

// Sorts lines by their prefix and ignores the rest. An env entry is split at its first '=', so
// "env A=b=c" gives the key A and the value "b=c".
Record parse_record(const std::string& text) {
    Record record;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("arg ")) {
            record.args.push_back(line.substr(4));
        } else if (line.starts_with("env ")) {
            const std::string entry = line.substr(4);
            record.env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
        } else if (line.starts_with("fd ")) {
            const std::string entry = line.substr(3);
            // stoi stops at the space, so "fd 1 /dev/null" gives the key 1 and the value after
            // that space.
            record.fds[std::stoi(entry)] = entry.substr(entry.find(' ') + 1);
        }
    }
    return record;
}

// Builds an application folder where the fake server stands under the second candidate name. No
// resource folder is passed, so the search reaches it through the executable's own folder.
class SidecarLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        m_bin = m_temp.path() / "app" / "bin";
        fs::create_directories(m_bin / "sidecar");
        fs::create_symlink(FAKE_SERVER_PATH, m_bin / "sidecar" / "taskhand-server");
        m_state = m_temp.path() / "state";
        m_record = m_temp.file("record");
    }

    // Waits for the server to exit before returning, so the record and the log are complete when a
    // test reads them. The returned child is therefore already reaped, and an empty result means
    // the start failed.
    std::optional<util::ChildProcess> launch() {
        auto child = shell::launch_sidecar({std::nullopt, (m_bin / "brimly").string()},
                                           {std::string(64, 'f'), "script", 4321});
        if (child) {
            util::reap_child(*child);
        }
        return child;
    }

    TempDir m_temp;
    fs::path m_bin;
    fs::path m_state;
    std::string m_record;
};

TEST_F(SidecarLaunch, CommandLineEnvironmentStreamsAndLog) {
    const std::string shell = m_temp.file("login-shell");
    // Stands in for the user's login shell. The lines between the two markers are the environment
    // it offers, including a token and a proxy list that compete with other sources.
    write_script(shell,
                 "#!/bin/sh\n"
                 "echo __VYX_ENV_START__\n"
                 "echo FROM_LOGIN_SHELL=1\n"
                 "echo HELPMATE_API_TOKEN=from-shell\n"
                 "echo 'no_proxy=corp.example, [::1]'\n"
                 "echo __VYX_ENV_END__\n");
    ScopedEnv state("HELPMATE_STATE_DIR", m_state.c_str());
    ScopedEnv shell_var("SHELL", shell.c_str());
    // SHLVL is unset here so that the login shell's variables are used; the other launches set it.
    ScopedEnv shlvl("SHLVL", nullptr);
    ScopedEnv upper("NO_PROXY", "Corp.Example");
    ScopedEnv record("FAKE_SERVER_RECORD", m_record.c_str());
    // Opened without close-on-exec, so it would appear in the recorded descriptors if the launch
    // let it through.
    const int leaky = ::open("/dev/null", O_RDONLY);

    auto child = launch();
    ::close(leaky);
    ASSERT_TRUE(child.has_value());
    const Record seen = parse_record(read_text(m_record));
    EXPECT_EQ(seen.args, (std::vector<std::string>{"--host", "127.0.0.1", "--port", "4321"}));
    EXPECT_EQ(seen.env.at("FROM_LOGIN_SHELL"), "1");
    // The token passed by the caller wins over the one the login shell printed.
    EXPECT_EQ(seen.env.at("HELPMATE_API_TOKEN"), std::string(64, 'f'));
    EXPECT_EQ(seen.env.at("HELPMATE_EXIT_WITH_PARENT"), "1");
    EXPECT_EQ(seen.env.at("HELPMATE_PARENT_PID"), std::to_string(::getpid()));
    EXPECT_EQ(seen.env.at("BRIMLY_TESSARO_BUNDLE"), "1");
    EXPECT_EQ(seen.env.at("HELPMATE_STATE_DIR"), m_state.string());
    // The shell's entries come first, then the application's own, then the loopback names. The
    // brackets of [::1] are dropped, and entries differing only in case are both kept.
    const std::string merged = "corp.example,::1,Corp.Example,localhost,127.0.0.1";
    EXPECT_EQ(seen.env.at("no_proxy"), merged);
    EXPECT_EQ(seen.env.at("NO_PROXY"), merged);
    EXPECT_TRUE(seen.env.contains("PATH"));

    const std::string log = (m_state / "logs" / "taskhand-server.log").string();
    EXPECT_EQ(seen.fds, (std::map<int, std::string>{{0, "/dev/null"}, {1, log}, {2, log}}));
    EXPECT_EQ(read_text(log), "out line\nerr line\n");
}

TEST_F(SidecarLaunch, EachLaunchRotatesTheLog) {
    ScopedEnv state("HELPMATE_STATE_DIR", m_state.c_str());
    ScopedEnv shlvl("SHLVL", "1");
    ScopedEnv record("FAKE_SERVER_RECORD", m_record.c_str());
    const fs::path logs = m_state / "logs";
    fs::create_directories(logs);
    // The current log must replace the old one, so "older run" is lost and the new server starts
    // with an empty log.
    write_text(logs / "taskhand-server.log", "first run\n");
    write_text(logs / "taskhand-server.log.old", "older run\n");
    ASSERT_TRUE(launch().has_value());
    EXPECT_EQ(read_text(logs / "taskhand-server.log.old"), "first run\n");
    EXPECT_EQ(read_text(logs / "taskhand-server.log"), "out line\nerr line\n");
}

TEST_F(SidecarLaunch, WithShlvlThePathIsTheApplicationsOwn) {
    ScopedEnv state("HELPMATE_STATE_DIR", m_state.c_str());
    ScopedEnv shlvl("SHLVL", "1");
    // The two trailing colons show that the value is passed on unchanged, with empty entries kept.
    ScopedEnv path("PATH", "/usr/bin:/bin::");
    ScopedEnv record("FAKE_SERVER_RECORD", m_record.c_str());
    ASSERT_TRUE(launch().has_value());
    EXPECT_EQ(parse_record(read_text(m_record)).env.at("PATH"), "/usr/bin:/bin::");
}

TEST_F(SidecarLaunch, UnusableLogFolderSendsOutputToTheNullDevice) {
    // A regular file stands where the state path needs a folder, so no log can be created below
    // it. The launch must succeed all the same.
    write_text(m_temp.path() / "file", "");
    const fs::path state_dir = m_temp.path() / "file" / "state";
    ScopedEnv state("HELPMATE_STATE_DIR", state_dir.c_str());
    ScopedEnv shlvl("SHLVL", "1");
    ScopedEnv record("FAKE_SERVER_RECORD", m_record.c_str());
    ASSERT_TRUE(launch().has_value());
    EXPECT_EQ(parse_record(read_text(m_record)).fds,
              (std::map<int, std::string>{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}}));
}

TEST(SidecarLaunchFailure, MissingExecutableIsReported) {
    TempDir temp;
    ScopedEnv state("HELPMATE_STATE_DIR", temp.path().c_str());
    ScopedEnv shlvl("SHLVL", "1");
    ::testing::internal::CaptureStderr();
    // No locations means the fixed fallback path is executed, and its absence surfaces as a start
    // error on stderr.
    auto child = shell::launch_sidecar({std::nullopt, std::nullopt}, {"token", "", 1});
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(child.has_value());
    EXPECT_EQ(
        error,
        "[helpmate] failed to start server sidecar: No such file or directory (os error 2)\n");
    // An empty launch result is accepted and gives a state without a child.
    shell::SidecarState empty(std::move(child));
    EXPECT_FALSE(empty.holds_child());
}

}  // namespace
