/*
 * Tests how environment variables are taken from the user's login shell. Text between two marker
 * lines is parsed into a map, PATH is completed from a list of directories, and sidecar_env joins
 * these steps and drops the shell's own variables. The capture tests replace the shell with
 * scripts that are slow, noisy, endless or leave jobs behind. They check both the map that comes
 * back and that no process survives the call, so several of them depend on time limits.
 */
#include "agent_server/login_shell_env.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace {

using shell::EnvMap;
using shell_test::read_text;
using shell_test::ScopedEnv;
using shell_test::TempDir;
using shell_test::write_script;

// The name becomes the suffix of the generated test, so it may hold only letters, digits and
// underscores.
struct ParseCase {
    const char* name;
    std::string output;
    EnvMap expected;
};

class ParseCapturedEnv : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCapturedEnv, ReadsOnlyBetweenTheMarkers) {
    EXPECT_EQ(shell::parse_captured_env(GetParam().output), GetParam().expected);
}

// An end marker before the start is ignored, and without an end marker reading goes on to the end
// of the output. Markers may have trailing blanks but no leading ones. A line without "=" is
// dropped, so a value that spans lines keeps its first line alone: F becomes "first".
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ParseCapturedEnv,
    ::testing::Values(
        ParseCase{"noise_around_markers",
                  "Welcome!\nA=before\n__VYX_ENV_START__\nA=1\n__VYX_ENV_END__\nB=after\n",
                  {{"A", "1"}}},
        ParseCase{"end_before_start", "__VYX_ENV_END__\n__VYX_ENV_START__\nA=1\n", {}},
        ParseCase{"no_markers", "A=1\n", {}},
        ParseCase{"marker_with_trailing_blanks_and_cr",
                  "__VYX_ENV_START__  \r\nA=1\r\n__VYX_ENV_END__\t\n",
                  {{"A", "1"}}},
        ParseCase{"marker_with_leading_blank", " __VYX_ENV_START__\nA=1\n", {}},
        ParseCase{"start_again_keeps_reading",
                  "__VYX_ENV_START__\nA=1\n__VYX_ENV_START__\nB=2\n",
                  {{"A", "1"}, {"B", "2"}}},
        ParseCase{"value_keeps_equals_and_trailing_blanks",
                  "__VYX_ENV_START__\nA=x=y= \n",
                  {{"A", "x=y= "}}},
        ParseCase{"bad_names_skipped",
                  "__VYX_ENV_START__\n=x\nA B=1\nnoequals\nC\xC2\xA0"
                  "D=2\nE=\n",
                  {{"E", ""}}},
        ParseCase{"multi_line_value",
                  "__VYX_ENV_START__\nF=first\nsecond line\nG=third\n",
                  {{"F", "first"}, {"G", "third"}}},
        ParseCase{"later_value_wins", "__VYX_ENV_START__\nA=1\nA=2", {{"A", "2"}}},
        ParseCase{"last_line_without_newline", "__VYX_ENV_START__\nA=1", {{"A", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapturePath, CompletesWithExistingAdditionsOnly) {
    TempDir temp;
    const std::string extra = temp.file("extra");
    std::filesystem::create_directory(extra);
    const std::string missing = temp.file("missing");
    const std::vector<std::string> additions = {"/bin", extra, missing};

    // Empty entries are removed, /bin is not added twice, and the missing directory is left out.
    // ":/usr/bin::/bin:" thus becomes "/usr/bin:/bin:" plus the extra directory.
    EnvMap captured{{"PATH", ":/usr/bin::/bin:"}};
    shell::complete_path(captured, "/ignored", additions);
    EXPECT_EQ(captured.at("PATH"), "/usr/bin:/bin:" + extra);

    // A PATH that was captured empty still counts as captured, so the fallback in the second
    // argument is not used.
    EnvMap empty_capture{{"PATH", ""}};
    shell::complete_path(empty_capture, "/ignored", additions);
    EXPECT_EQ(empty_capture.at("PATH"), "/bin:" + extra);

    // Without a PATH key the fallback is used and comes before the additions.
    EnvMap nothing;
    shell::complete_path(nothing, "/app/bin", additions);
    EXPECT_EQ(nothing.at("PATH"), "/app/bin:/bin:" + extra);

    // The fallback is not valid UTF-8 and the one addition does not exist, so nothing is left, but
    // the key is still set.
    EnvMap invalid;
    shell::complete_path(invalid, "/bad\xff", {missing});
    EXPECT_EQ(invalid.at("PATH"), "");
}

TEST(CaptureLoginShell, ReadsTheShellsOutput) {
    TempDir temp;
    const std::string shell = temp.file("shell");
    // The script saves its arguments one per line, prints noise before the marker and gives one
    // value a trailing blank that must survive.
    write_script(shell,
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                 "echo motd\n"
                 "echo __VYX_ENV_START__\n"
                 "echo FROM_PROFILE=yes\n"
                 "echo 'SPACED=a b '\n"
                 "echo __VYX_ENV_END__\n");
    const EnvMap captured = shell::capture_login_shell_env(shell, std::chrono::seconds(5));
    EXPECT_EQ(captured, (EnvMap{{"FROM_PROFILE", "yes"}, {"SPACED", "a b "}}));
    // The shell gets two arguments: the combined flags and the whole command as one string.
    EXPECT_EQ(read_text(shell + ".args"),
              "-ilc\necho __VYX_ENV_START__; env; echo __VYX_ENV_END__\n");
}

TEST(CaptureLoginShell, SlowShellIsKilledAndReaped) {
    TempDir temp;
    const std::string shell = temp.file("slow");
    // The start marker is printed but the end never comes. exec keeps the pid, so the file names
    // the process that is still sleeping when the time runs out.
    write_script(shell, "#!/bin/sh\necho $$ > \"$0.pid\"\necho __VYX_ENV_START__\nexec sleep 30\n");
    const auto start = std::chrono::steady_clock::now();
    const EnvMap captured = shell::capture_login_shell_env(shell, std::chrono::milliseconds(300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(captured.empty());
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // Well under the script's 30 s sleep, so the capture cannot have waited for the shell to end
    // by itself.
    EXPECT_LT(waited, std::chrono::seconds(10));
    const pid_t pid = std::stoi(read_text(shell + ".pid"));
    // Reaped: not even a zombie is left.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// Gone, or a zombie waiting for whoever inherited it: it runs no more.
bool has_ended(pid_t pid) {
    // Polls for up to 5 s, since a killed process may take a moment to disappear.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // When the stat file cannot be read, the process is gone.
        if (!std::getline(stat, line)) {
            return true;
        }
        // The command name stands in parentheses and may itself contain ")", so the state is
        // looked for after the last one. In "123 (sleep) Z 1" the three characters there are " Z
        // ".
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && line.compare(close + 1, 3, " Z ") == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct BackgroundCase {
    const char* name;
    const char* start_job;  // a shell command that leaves a job running
};

TEST(CaptureLoginShell, JobsTheProfileStartsEndWithTheCapture) {
    // The first job gives up the output pipe. The second inherits it, so waiting for end of file
    // would take 600 s. The third is a subshell with a child of its own, and $! names the
    // subshell.
    const BackgroundCase cases[] = {
        {"sleeper", "sleep 600 >/dev/null 2>&1 &"},
        {"job_holding_the_pipe", "sleep 600 &"},
        {"job_in_a_subshell", "( sleep 600; echo late ) &"},
    };
    for (const BackgroundCase& c : cases) {
        TempDir temp;
        const std::string shell = temp.file("shell");
        write_script(shell, std::string("#!/bin/sh\n") + c.start_job +
                                "\necho $! > \"$0.job\"\n"
                                "echo __VYX_ENV_START__\necho FROM_PROFILE=yes\n"
                                "echo __VYX_ENV_END__\n");
        const auto start = std::chrono::steady_clock::now();
        const EnvMap captured = shell::capture_login_shell_env(shell, std::chrono::seconds(5));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(captured, (EnvMap{{"FROM_PROFILE", "yes"}})) << c.name;
        // The bound lies below the 5 s time limit, so a capture that ended through its timeout
        // would fail here too.
        EXPECT_LT(waited, std::chrono::seconds(3)) << c.name << ": waited for the job";
        const pid_t job = std::stoi(read_text(shell + ".job"));
        EXPECT_TRUE(has_ended(job)) << c.name << ": the job outlived the capture";
    }
}

TEST(CaptureLoginShell, OutputOverTheLimitCapturesNothing) {
    TempDir temp;
    const std::string shell = temp.file("chatty");
    // 4194305 is one more than 4 * 1024 * 1024, and the other lines add to it. Both markers and a
    // valid A=1 are present, so the size is what empties the result.
    write_script(shell,
                 "#!/bin/sh\necho __VYX_ENV_START__\necho A=1\n"
                 "head -c 4194305 /dev/zero | tr '\\0' x\necho\necho __VYX_ENV_END__\n");
    EXPECT_TRUE(shell::capture_login_shell_env(shell, std::chrono::seconds(5)).empty());

    const std::string endless = temp.file("endless");
    // yes never stops writing, so the capture has to stop reading and end the shell by itself.
    write_script(endless, "#!/bin/sh\necho __VYX_ENV_START__\nexec yes A=1\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(shell::capture_login_shell_env(endless, std::chrono::seconds(5)).empty());
    // Ending before the 5 s time limit shows that the amount of output stopped the capture, not
    // the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(CaptureLoginShell, UnusableOutputOrShellCapturesNothing) {
    TempDir temp;
    const std::string latin1 = temp.file("latin1");
    // Octal 351 is the byte E9, which is é in Latin-1 but not valid UTF-8 before a newline. It
    // costs the whole capture, not just that variable.
    write_script(latin1, "#!/bin/sh\nprintf '__VYX_ENV_START__\\nA=caf\\351\\n'\n");
    EXPECT_TRUE(shell::capture_login_shell_env(latin1, std::chrono::seconds(5)).empty());
    EXPECT_TRUE(shell::capture_login_shell_env(temp.file("none"), std::chrono::seconds(5)).empty());
    EXPECT_TRUE(shell::capture_login_shell_env("", std::chrono::seconds(5)).empty());
}

TEST(SidecarEnv, SkippedWhenShlvlIsSet) {
    TempDir temp;
    const std::string shell = temp.file("shell");
    // The script leaves a file behind when it runs, so the test can tell a skipped shell from one
    // that returned nothing.
    write_script(shell, "#!/bin/sh\ntouch \"$0.ran\"\n");
    ScopedEnv shell_var("SHELL", shell.c_str());
    // An empty SHLVL still counts as set.
    ScopedEnv shlvl("SHLVL", "");
    EXPECT_TRUE(shell::sidecar_env().empty());
    EXPECT_FALSE(std::filesystem::exists(shell + ".ran"));
}

TEST(SidecarEnv, DropsShellBookkeepingAndCompletesPath) {
    TempDir temp;
    const std::string shell = temp.file("shell");
    write_script(shell,
                 "#!/bin/sh\n"
                 "echo __VYX_ENV_START__\n"
                 "echo SHLVL=2; echo PWD=/x; echo OLDPWD=/y; echo _=/usr/bin/env\n"
                 "echo PATH=/captured/bin::\n"
                 "echo KEEP=1\n"
                 "echo __VYX_ENV_END__\n");
    ScopedEnv shell_var("SHELL", shell.c_str());
    // The null value stands for an unset variable, in contrast to the empty text in the test
    // above.
    ScopedEnv shlvl("SHLVL", nullptr);
    const EnvMap env = shell::sidecar_env();
    EXPECT_EQ(env.count("SHLVL") + env.count("PWD") + env.count("OLDPWD") + env.count("_"), 0u);
    EXPECT_EQ(env.at("KEEP"), "1");
    // Compares only the beginning, because the directories added after it depend on which ones
    // exist on the machine.
    EXPECT_TRUE(env.at("PATH").starts_with("/captured/bin"));
    EXPECT_EQ(env.at("PATH").find("::"), std::string::npos);
}

TEST(LoginShell, ShellVariableOrPasswordDatabase) {
    {
        // An empty SHELL is returned as it is. The inner scope ends this override before the next
        // one unsets the variable.
        ScopedEnv shell_var("SHELL", "");
        EXPECT_EQ(shell::login_shell(), "");
    }
    ScopedEnv shell_var("SHELL", nullptr);
    EXPECT_FALSE(shell::login_shell().empty());
}

}  // namespace
