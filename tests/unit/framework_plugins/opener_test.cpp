/*
 * Checks which addresses the opener accepts, how it finds and starts xdg-open, and what its
 * commands answer to a page. The launch tests put a script named xdg-open first on PATH; it writes
 * its arguments and streams to a record file, which the test reads once the call has returned. The
 * command tests derive from the same fixture and add an application on the fake backend, so a
 * refused command shows as a missing record file.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"
#include "plugin_fixture.hpp"
#include "plugins/opener/default_handler.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "plugins/opener/url_scope.hpp"

namespace framework::plugins {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

struct ScopeCase {
    const char* url;
    bool allowed;
};

class OpenerScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(OpenerScope, FollowsTheGlobalScope) {
    // The context stays in a local variable for as long as the scope pointer taken from it is
    // used.
    const AppContext context = testing::make_app_context();
    const ScopeValue* scope = context.command_authority.global_scope("opener");
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(url_in_scope(scope, GetParam().url), GetParam().allowed) << GetParam().url;
}

// The refused rows cover more than other schemes: a missing slash or host marker, a leading space
// or dash, a line break and a space inside the host must each fail although the text looks like an
// https address.
INSTANTIATE_TEST_SUITE_P(Table,
                         OpenerScope,
                         ::testing::Values(ScopeCase{"https://example.com/docs?q=1", true},
                                           ScopeCase{"http://127.0.0.1:8080/", true},
                                           ScopeCase{"HTTPS://EXAMPLE.COM/", true},
                                           ScopeCase{"mailto:someone@example.com", true},
                                           ScopeCase{"tel:+15551234", true},
                                           ScopeCase{"file:///etc/passwd", false},
                                           ScopeCase{"javascript:alert(1)", false},
                                           ScopeCase{"data:text/html,<b>x</b>", false},
                                           ScopeCase{"ftp://example.com/", false},
                                           ScopeCase{"http:example.com", false},
                                           ScopeCase{"https:/example.com", false},
                                           ScopeCase{" https://example.com/", false},
                                           ScopeCase{"https://example.com/\n--help", false},
                                           ScopeCase{"https://exa mple.com/", false},
                                           ScopeCase{"//example.com/", false},
                                           ScopeCase{"-https://example.com/", false},
                                           ScopeCase{"", false}));

TEST(OpenerScopeTest, NoScopeAllowsNothingAndDenialsWin) {
    EXPECT_FALSE(url_in_scope(nullptr, "https://example.com/"));
    ScopeValue scope{{Json{{"url", "https://*"}}}, {Json{{"url", "https://evil.test/*"}}}};
    EXPECT_TRUE(url_in_scope(&scope, "https://example.com/"));
    EXPECT_FALSE(url_in_scope(&scope, "https://evil.test/x"));
    // The entries hold only `url` keys, so they grant nothing for a path.
    EXPECT_FALSE(path_in_scope(&scope, "/home"));
}

TEST(UrlSchemeTest, ReadsTheSchemeInLowerCase) {
    EXPECT_EQ(url_scheme("HTTPS://x"), "https");
    EXPECT_EQ(url_scheme("web+app:x"), "web+app");
    // A scheme has to start with a letter, and text without a colon has none.
    EXPECT_EQ(url_scheme("1http://x"), std::nullopt);
    EXPECT_EQ(url_scheme("no scheme"), std::nullopt);
}

// A fake xdg-open on PATH that records its arguments and standard streams.
class FakeXdgOpen : public ::testing::Test {
  protected:
    void SetUp() override { install("exit 0"); }

    // Calling this again replaces the script, which is how a test changes the outcome. `tail` runs
    // last, so it decides the exit status, and the record is already written when the script
    // fails.
    void install(const std::string& tail) {
        // `$$` stays the process id of the main shell even inside the command substitution, so
        // readlink reports the streams the opener was given and not the pipe of the substitution.
        // The first echo truncates the record, so it describes the latest run alone.
        testing::write_program(m_bin.path(), "xdg-open",
                               "out=\"" + record().string() +
                                   "\"\n"
                                   "echo \"$#\" > \"$out\"\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                                   "streams=$(for fd in 0 1 2; do readlink /proc/$$/fd/$fd; done)\n"
                                   "printf '%s\\n' \"$streams\" >> \"$out\"\n" +
                                   tail);
    }
    std::filesystem::path record() const { return m_bin.path() / "record"; }
    std::string recorded() const { return testing::read_text(record()); }

    TempDir m_bin;
    // Declared after `m_bin` because it needs that path, and so restored before the folder goes.
    // The system folders stay on PATH for the tools the script itself calls, such as readlink.
    testing::ScopedEnv m_path{"PATH", m_bin.path().string() + ":/usr/bin:/bin"};
};

TEST_F(FakeXdgOpen, PassesTheAddressAsOneArgumentWithNullStreams) {
    // Holds a command substitution, backticks, `&`, `;` and a space. If a shell ever read the
    // address it would be split or expanded; the record must show a count of 1 and the text
    // unchanged.
    const std::string url = "https://example.com/?q=$(touch hacked)&x=`id`;a b";
    ASSERT_TRUE(open_url(url));
    EXPECT_EQ(recorded(), "1\n" + url + "\n/dev/null\n/dev/null\n/dev/null\n");
    EXPECT_FALSE(std::filesystem::exists(m_bin.path() / "hacked"));
}

TEST_F(FakeXdgOpen, ANonZeroExitIsAnError) {
    install("exit 4");
    auto opened = open_url("https://example.com/");
    ASSERT_FALSE(opened);
    EXPECT_THAT(opened.error(), HasSubstr("status 4"));
}

// What the opener inherits, reported by the opener itself: the signals it ignores (from
// the shell, which keeps them as given), then, from the program it becomes, every open
// descriptor, its blocked signals and its parent-death signal.
constexpr const char* INHERITANCE_PROBE = R"(grep -E '^SigIgn:' /proc/$$/status >> "$out"
exec python3 -c '
import ctypes, os, re, sys
fds = []
for fd in range(1024):
    try:
        os.fstat(fd)
        fds.append(str(fd))
    except OSError:
        pass
signal = ctypes.c_int(-1)
ctypes.CDLL(None).prctl(2, ctypes.byref(signal))
with open("/proc/self/status") as status:
    blocked = re.search("^SigBlk:.*$", status.read(), re.M).group(0)
with open(sys.argv[1], "a") as out:
    out.write("fds " + " ".join(fds) + "\n")
    out.write(blocked + "\n")
    out.write("parent-death " + str(signal.value) + "\n")
' "$out"
)";

// A library that opens files without close-on-exec, ignores SIGPIPE and blocks a signal
// in its thread, as the engine's do.
class CarelessParent {
  public:
    // Opened without O_CLOEXEC, both descriptors would survive an exec unless the launcher closes
    // them. The old SIGPIPE handler and the old mask are kept for the destructor.
    CarelessParent()
        : m_leaky{::open("/dev/null", O_RDONLY), ::open("/proc/meminfo", O_RDONLY)},
          m_sigpipe(std::signal(SIGPIPE, SIG_IGN)) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &blocked, &m_mask);
    }
    // Puts the process back as it was, so later tests do not inherit the changes. The mask belongs
    // to the thread, so the object has to be destroyed on the thread that made it.
    ~CarelessParent() {
        for (int fd : m_leaky)
            ::close(fd);
        std::signal(SIGPIPE, m_sigpipe);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    CarelessParent(const CarelessParent&) = delete;
    CarelessParent& operator=(const CarelessParent&) = delete;

  private:
    int m_leaky[2];
    void (*m_sigpipe)(int);
    sigset_t m_mask{};
};

// Gives the first matching line without its line break, or an empty string when none matches, so a
// missing line shows up as a failed comparison.
std::string line_starting(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start))
            return line;
    return "";
}

TEST_F(FakeXdgOpen, TheOpenerGetsOnlyTheStandardStreamsAndDefaultSignalsAndOutlivesUs) {
    // The ignored signals are read by the shell because Python ignores SIGPIPE for itself at
    // startup. The exec keeps the same process, so the later lines still describe what the opener
    // was given.
    install(INHERITANCE_PROBE);
    {
        // The bad state has to be in place only while the opener is started; the record is read
        // after it is undone.
        const CarelessParent parent;
        ASSERT_TRUE(open_url("https://example.com/"));
    }
    const std::string record = recorded();
    // A leaked descriptor would add its number to this line.
    EXPECT_EQ(line_starting(record, "fds "), "fds 0 1 2");
    // Bit n - 1 stands for signal n. An inherited ignored SIGPIPE, signal 13, would read
    // 0000000000001000 here.
    EXPECT_EQ(line_starting(record, "SigIgn:"), "SigIgn:\t0000000000000000");
    EXPECT_EQ(line_starting(record, "SigBlk:"), "SigBlk:\t0000000000000000");
    EXPECT_EQ(line_starting(record, "parent-death "), "parent-death 0");
}

TEST(OpenerNoProgramTest, AMissingXdgOpenIsAnError) {
    TempDir empty;
    // The empty folder is the whole of PATH, so an xdg-open installed on the machine cannot be
    // found.
    testing::ScopedEnv path("PATH", empty.path().string());
    auto opened = open_url("https://example.com/");
    ASSERT_FALSE(opened);
    EXPECT_THAT(opened.error(), HasSubstr("not found"));
}

TEST(FindOnPathTest, TakesTheFirstExecutableEntry) {
    TempDir first, second;
    // A plain stream creates the file without execute permission, so the name matches but the
    // entry must be passed over.
    std::ofstream(first.path() / "tool") << "not executable";
    testing::write_program(second.path(), "tool", "exit 0");
    // The double colon puts an empty entry between the two folders; the search has to go on past
    // it.
    auto found = find_on_path("tool", first.path().string() + "::" + second.path().string());
    EXPECT_EQ(found, second.path() / "tool");
    EXPECT_EQ(find_on_path("absent", second.path().string()), std::nullopt);
}

class OpenerCommands : public FakeXdgOpen {
  protected:
    // The base step comes first so that the fake opener exists before the application does. The
    // setup hook opens the "main" window that `invoke` names as the caller.
    void SetUp() override {
        FakeXdgOpen::SetUp();
        AppBuilder builder;
        builder.plugin(std::make_unique<OpenerPlugin>());
        builder.setup(&testing::open_main_window);
        auto app = fake::FakeApp::start(std::move(builder), testing::make_app_context());
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
    }
    // Calls the command as a page of the local origin in window "main", so the grants and scopes
    // apply as they would to a real page.
    fake::FakeAnswer invoke(const std::string& command, Json args) {
        return m_app->invoke("main", std::string(LOCAL_ORIGIN), command, std::move(args));
    }
    // A member of the derived class, so the application ends before the base restores PATH and
    // removes the folder.
    std::unique_ptr<fake::FakeApp> m_app;
};

TEST_F(OpenerCommands, OpenUrlOpensAnAddressInScope) {
    auto answer = invoke("plugin:opener|open_url", {{"url", "mailto:a@example.com"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(nullptr));
    EXPECT_THAT(recorded(), HasSubstr("1\nmailto:a@example.com\n"));
}

TEST_F(OpenerCommands, OpenUrlRefusesAnAddressOutOfScope) {
    auto answer = invoke("plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Not allowed to open url file:///etc/passwd");
    // The script creates the record as soon as it runs, so its absence proves that nothing was
    // started.
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(OpenerCommands, OpenUrlReportsAFailingOpener) {
    install("exit 2");
    auto answer = invoke("plugin:opener|open_url", {{"url", "https://example.com/"}});
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), HasSubstr("status 2"));
}

TEST_F(OpenerCommands, OpenPathIsNotGranted) {
    auto answer = invoke("plugin:opener|open_path", {{"path", "/tmp"}});
    ASSERT_FALSE(answer);
    // This refusal comes from the missing grant for the command, not from the scope check that
    // words the answer for `open_url`.
    EXPECT_EQ(answer.error(), "Command plugin:opener|open_path not allowed by ACL");
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(OpenerCommands, RevealOpensTheFolderThatHoldsTheItem) {
    // The fake program doubles as an item that is sure to exist. The opener must get its parent
    // folder, not the item.
    const auto item = m_bin.path() / "xdg-open";
    auto answer = invoke("plugin:opener|reveal_item_in_dir", {{"path", item.string()}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_THAT(recorded(), HasSubstr("1\n" + m_bin.path().string() + "\n"));
    auto missing = invoke("plugin:opener|reveal_item_in_dir", {{"path", "/no/such/item"}});
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), HasSubstr("does not exist"));
}

}  // namespace
}  // namespace framework::plugins
