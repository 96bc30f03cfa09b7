/*
 * Checks how a second launch hands its arguments to the running copy. The folder tests cover where
 * the socket lives and that its folder is private. RunningCopy claims that folder inside the test
 * process, starts the listener and collects one launch in a promise, while further claims play the
 * later copies. The last test starts a real helper process against an application on the fake
 * backend and judges it by its exit status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>

#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "plugin_fixture.hpp"
#include "plugins/single_instance/instance_listener.hpp"
#include "plugins/single_instance/instance_socket.hpp"
#include "plugins/single_instance/single_instance_plugin.hpp"

extern char** environ;

namespace framework::plugins {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

using namespace std::chrono_literals;

// Uses lstat so that a link would show its own mode and not its target's. The mask drops the file
// type and keeps the permission bits, which can then be compared with values such as 0700.
mode_t mode_of(const std::filesystem::path& path) {
    // Zeroed, so a path that cannot be read gives mode 0, which none of the tests expect.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(InstanceDirTest, UsesTheRuntimeFolderWhenItIsUsable) {
    TempDir runtime;
    const std::string dir = runtime.path().string();
    // The product's folder name is added only below the runtime folder; the fallback is used as it
    // is.
    EXPECT_EQ(*instance_dir(dir.c_str(), "/state", "brimly-tessaro"),
              runtime.path() / "brimly-tessaro");
    EXPECT_EQ(*instance_dir(nullptr, "/state", "brimly-tessaro"), "/state");
    EXPECT_EQ(*instance_dir("relative", "/state", "brimly-tessaro"), "/state");
    EXPECT_EQ(*instance_dir((dir + "/missing").c_str(), "/state", "x"), "/state");
    // With neither a runtime folder nor a fallback there is no result.
    EXPECT_FALSE(instance_dir(nullptr, "", "x"));
}

TEST(InstanceDirTest, NamesTheFolderAfterTheProduct) {
    EXPECT_EQ(instance_dir_name("Brimly Tessaro"), "brimly-tessaro");
    // Each run of other characters becomes one dash and the ends are trimmed. A name with nothing
    // left, such as "../", becomes "app".
    EXPECT_EQ(instance_dir_name("  My  App 2 "), "my-app-2");
    EXPECT_EQ(instance_dir_name("../"), "app");
}

TEST(PrivateDirTest, CreatesOrRestrictsTheFolder) {
    TempDir base;
    const auto fresh = base.path() / "a" / "b";
    ASSERT_TRUE(ensure_private_dir(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
    ::chmod(fresh.c_str(), 0755);
    // The folder exists now with a wider mode, and the second call has to narrow it again.
    ASSERT_TRUE(ensure_private_dir(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);

    // The link leads to a folder that would pass by itself, so it is refused for being a link.
    std::filesystem::create_directory_symlink(fresh, base.path() / "link");
    EXPECT_FALSE(ensure_private_dir(base.path() / "link"));
    std::ofstream(base.path() / "file") << "x";
    EXPECT_FALSE(ensure_private_dir(base.path() / "file"));
}

// A running copy in this process: the claim's listener feeds a promise.
class RunningCopy : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ensure_private_dir(m_dir)); }

    // A failed ASSERT ends only this method, and the calling test goes on.
    void become_primary() {
        auto claim = claim_instance(m_dir, {{"first"}, "/"});
        ASSERT_TRUE(claim) << claim.error();
        ASSERT_EQ(claim->outcome, ClaimOutcome::primary);
        EXPECT_EQ(mode_of(claim->socket_path), 0600u);
        // The promise takes a single value, so a test may let only one launch through to this
        // callback.
        auto listener = InstanceListener::start(
            std::move(claim->listener), claim->socket_path,
            [this](SecondLaunch launch) { m_launches.set_value(std::move(launch)); });
        ASSERT_TRUE(listener) << listener.error();
        m_listener = std::move(*listener);
    }
    std::filesystem::path socket() const { return m_dir / INSTANCE_SOCKET_NAME; }

    TempDir m_base;
    // Built from m_base, so it has to be declared after it.
    std::filesystem::path m_dir = m_base.path() / "brimly-tessaro";
    std::promise<SecondLaunch> m_launches;
    // Declared last and so destroyed first, before the promise that its callback writes to.
    std::unique_ptr<InstanceListener> m_listener;
};

TEST_F(RunningCopy, ASecondClaimHandsItsLaunchOver) {
    become_primary();
    // The third argument has a space and must stay one word. The last is not valid UTF-8 and
    // arrives as the replacement character.
    const SecondLaunch second{{"brimly-tessaro", "--open", "/tmp/a b.txt", "\xff"}, "/work/x"};
    auto claim = claim_instance(m_dir, second);
    ASSERT_TRUE(claim) << claim.error();
    EXPECT_EQ(claim->outcome, ClaimOutcome::forwarded);
    auto future = m_launches.get_future();
    // The wait is bounded, so a lost launch fails the test and does not hang it.
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    SecondLaunch got = future.get();
    EXPECT_THAT(got.args, ElementsAre("brimly-tessaro", "--open", "/tmp/a b.txt", "\xef\xbf\xbd"));
    EXPECT_EQ(got.cwd, "/work/x");
}

TEST_F(RunningCopy, TheSocketGoesWithTheListener) {
    become_primary();
    ASSERT_TRUE(std::filesystem::exists(socket()));
    // Destroying the listener removes the socket file, which leaves the folder free for the next
    // claim.
    m_listener.reset();
    EXPECT_FALSE(std::filesystem::exists(socket()));
    auto claim = claim_instance(m_dir, {{"again"}, "/"});
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->outcome, ClaimOutcome::primary);
}

TEST_F(RunningCopy, AStaleSocketIsReplaced) {
    // What a crashed copy leaves: a bound socket file nobody listens on.
    {
        // Closing the descriptor does not remove the file that bind made, and a connection to it
        // is refused because listen was never called.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::is_socket(socket()));
    become_primary();
    // A forwarded claim shows that the new listener can be reached at the path the stale socket
    // had.
    auto claim = claim_instance(m_dir, {{"second"}, "/"});
    ASSERT_TRUE(claim) << claim.error();
    EXPECT_EQ(claim->outcome, ClaimOutcome::forwarded);
    EXPECT_EQ(m_launches.get_future().get().args, std::vector<std::string>{"second"});
}

TEST_F(RunningCopy, SomethingElseAtTheSocketPathIsLeftAlone) {
    std::ofstream(socket()) << "keep me";
    auto claim = claim_instance(m_dir, {{"x"}, "/"});
    ASSERT_FALSE(claim);
    EXPECT_THAT(claim.error(), HasSubstr("not a socket"));
    // The claim may replace a stale socket, but it must not delete a file of another kind.
    EXPECT_EQ(testing::read_text(socket()), "keep me");
}

TEST_F(RunningCopy, AnotherUserGetsNoAnswerAndHandsNothingOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    become_primary();
    // Open the file modes, so only the peer check stands in the way.
    ::chmod(m_base.path().c_str(), 0755);
    ::chmod(m_dir.c_str(), 0755);
    ::chmod(socket().c_str(), 0666);
    pid_t child = ::fork();
    // The child leaves through _exit on each path, so it runs none of the fixture's destructors,
    // which could remove the socket and folder that the parent still uses.
    if (child == 0) {
        // The group goes first, because without root's user id the process may no longer change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(11);
        // A well-formed launch, so its content gives no reason to drop it. The send leaves out the
        // terminating null byte.
        const char message[] = R"({"args":["intruder"],"cwd":"/"})";
        // The listener may already have refused us; a closed peer must not end the child.
        (void)::send(fd, message, sizeof(message) - 1, MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char answer[8];
        // Closed or reset without a byte of answer.
        ::_exit(::read(fd, answer, sizeof(answer)) <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: no connect, 12: answered";
    auto future = m_launches.get_future();
    // Here the timeout is the expected result: no launch came through.
    EXPECT_EQ(future.wait_for(300ms), std::future_status::timeout);
}

// Starts the second-launch helper with `args` in `cwd`; its exit status.
int run_second_launch(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    // The helper's own path is the first word, so it also comes first in the arguments that the
    // running copy receives.
    std::vector<std::string> words{SECOND_LAUNCH_HELPER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings, so words must be complete before this loop and stay
    // unchanged until the spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child only; the test process keeps its own.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    // Passing environ lets the helper see the XDG_RUNTIME_DIR that the test has set, and so find
    // the same socket.
    int spawned = posix_spawn(&pid, SECOND_LAUNCH_HELPER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The results -1 and -2 cannot be confused with an exit status, which lies between 0 and 255.
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// Holds copies, because the callback gets its arguments by reference. The thread is noted too, as
// it can only be checked while the callback runs.
struct Received {
    std::vector<std::string> args;
    std::string cwd;
    bool on_main_thread = false;
};

TEST(SingleInstancePluginTest, ASecondLaunchExitsZeroAndTheFirstGetsTheCallback) {
    TempDir runtime;
    testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    // Declared before the application, so it outlives the callback that holds a reference to it.
    std::promise<Received> received;
    AppBuilder builder;
    builder.plugin(std::make_unique<SingleInstancePlugin>(
        [&received](const AppHandle& app, const std::vector<std::string>& args,
                    const std::string& cwd) {
            received.set_value({args, cwd, app.main_thread().is_main_thread()});
        },
        SingleInstanceOptions{}));
    auto app = fake::FakeApp::start(std::move(builder), testing::make_app_context());
    ASSERT_TRUE(app) << app.error();
    const auto dir = runtime.path() / "brimly-tessaro";
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(dir / INSTANCE_SOCKET_NAME), 0600u);

    TempDir cwd;
    // The helper exits with 0 only when its launch was taken by the running copy.
    EXPECT_EQ(run_second_launch({"--open", "/tmp/report one.pdf"}, cwd.path()), 0);
    // Taking the future after the value was set is fine, since the promise keeps it.
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    Received got = future.get();
    EXPECT_THAT(got.args, ElementsAre(SECOND_LAUNCH_HELPER, "--open", "/tmp/report one.pdf"));
    EXPECT_EQ(got.cwd, cwd.path().string());
    EXPECT_TRUE(got.on_main_thread);

    // After the first copy has exited, the next launch is the first copy itself.
    (*app)->exit(0);
    EXPECT_FALSE(std::filesystem::exists(dir / INSTANCE_SOCKET_NAME));
    // The helper returns 3 when it became the first copy, so nothing of the old claim stood in its
    // way.
    EXPECT_EQ(run_second_launch({}, cwd.path()), 3);
}

}  // namespace
}  // namespace framework::plugins
