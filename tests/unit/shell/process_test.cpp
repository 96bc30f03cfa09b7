/*
 * Spawns real programs through util::spawn and checks what the parent can observe: the descriptors
 * a child starts with, its piped output, the text of an exec error and how the child ends. A
 * request names the program, its arguments and its streams, and a successful spawn yields a child
 * that reap_child or waitpid then collects.
 */
#include "util/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/temp_dir.hpp"

namespace {

using shell_test::read_text;
using shell_test::TempDir;

TEST(Spawn, ChildSeesNoInheritedDescriptors) {
    TempDir temp;
    // Opened without close-on-exec, as a careless library would.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    const std::string listing = temp.file("fds");
    const int out = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // $$ is the pid of the spawned shell, so the listing covers that process, and a leaked
    // descriptor would add a fourth line.
    util::SpawnRequest request{"/bin/sh", {"-c", "ls /proc/$$/fd"}};
    request.stdin_stream = util::Stdio::null();
    request.stdout_stream = util::Stdio::from_fd(out);
    request.stderr_stream = util::Stdio::null();
    auto child = util::spawn(request);
    ASSERT_TRUE(child.has_value()) << child.error();
    util::reap_child(*child);
    ::close(out);
    ::close(leaky);
    EXPECT_EQ(read_text(listing), "0\n1\n2\n");
}

TEST(Spawn, PipeCarriesOutputAndExecErrorsAreReported) {
    util::SpawnRequest request{"echo", {"hello"}};
    request.stdout_stream = util::Stdio::pipe();
    auto child = util::spawn(request);
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(child->stdout_pipe.has_value());
    char buffer[16] = {};
    // Five letters and a newline make 6 bytes; the zero-filled buffer supplies the terminator
    // EXPECT_STREQ needs.
    EXPECT_EQ(::read(child->stdout_pipe->get(), buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "hello\n");
    util::reap_child(*child);
    EXPECT_TRUE(child->reaped);

    auto missing = util::spawn({"/nonexistent/program"});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(Spawn, ChildDiesWithTheThreadThatStartedIt) {
    pid_t pid = -1;
    // The test process outlives this thread, so the SIGKILL checked below must follow from the
    // thread's end, not from the process's.
    std::thread([&] {
        auto child = util::spawn({"sleep", {"30"}});
        ASSERT_TRUE(child.has_value());
        pid = child->pid;
    }).join();
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(Spawn, KillAndReap) {
    auto child = util::spawn({"sleep", {"30"}});
    ASSERT_TRUE(child.has_value());
    util::kill_child(*child);
    util::reap_child(*child);
    EXPECT_TRUE(child->reaped);
    // A reaped child is never signalled again: its pid may be someone else's.
    util::kill_child(*child);
}

}  // namespace
