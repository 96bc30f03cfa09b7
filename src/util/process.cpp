/*
 * Starts child processes with fork and exec, and signals and reaps them. spawn prepares streams,
 * arguments and environment before the fork, and exec_child then wires them up using plain system
 * calls. A close-on-exec pipe links the two sides: a failing child writes its errno there, while a
 * successful exec closes it, so spawn returns only once the outcome is known. Afterwards the
 * reaped flag in ChildProcess decides whether the pid may still be signalled or waited for.
 */
#include "util/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>

extern char** environ;

namespace util {
namespace {

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

// Descriptors the child will put onto its standard streams.
struct ChildStreams {
    // Indexed by standard stream number: 0 input, 1 output, 2 error. -1 leaves the inherited
    // stream alone.
    std::array<int, 3> source{-1, -1, -1};
    UniqueFd null_device;
    // Owned here so that the parent's copies close when spawn returns. If the parent kept a write
    // end open, reading the child's output would never reach end of file.
    std::array<UniqueFd, 3> child_pipe_ends;
    std::array<UniqueFd, 3> parent_pipe_ends;
};

std::expected<void, std::string> prepare_stream(ChildStreams& streams,
                                                int index,
                                                const Stdio& how) {
    switch (how.kind) {
        case Stdio::Kind::Inherit:
            return {};
        case Stdio::Kind::Fd:
            streams.source[index] = how.fd;
            return {};
        case Stdio::Kind::Null:
            if (!streams.null_device) {
                // Opened once for reading and writing, so the same descriptor can serve input and
                // both outputs.
                streams.null_device.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
                if (!streams.null_device) {
                    return std::unexpected(os_error_text(errno));
                }
            }
            streams.source[index] = streams.null_device.get();
            return {};
        case Stdio::Kind::Pipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) {
                return std::unexpected(os_error_text(errno));
            }
            // Standard input reads from the pipe; the other streams write to it.
            const bool child_reads = index == 0;
            streams.child_pipe_ends[index].reset(child_reads ? ends[0] : ends[1]);
            streams.parent_pipe_ends[index].reset(child_reads ? ends[1] : ends[0]);
            streams.source[index] = streams.child_pipe_ends[index].get();
            return {};
        }
    }
    return {};
}

// The pointers borrow the strings' own storage, so the texts must stay alive and unchanged until
// exec. The closing null marks the end of the list, as exec requires.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Everything above the standard streams closes at exec, whatever flags the
// rest of the process used when it opened them.
void mark_all_close_on_exec() {
    // Marks instead of closing, because the error pipe must stay writable until exec. Where the
    // call fails, for example on a kernel without it, the loop below sets the flag one descriptor
    // at a time.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    rlimit limit{};
    const rlim_t highest =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur
                                                                                   : 65536;
    for (rlim_t fd = 3; fd < highest; ++fd) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    }
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void exec_child(const ChildStreams& streams,
                             const SpawnRequest& request,
                             pid_t parent,
                             char* const* argv,
                             char* const* envp,
                             int error_pipe) {
    // A blocked-signal mask and ignored signals survive both fork and exec, so the child would
    // otherwise start with the parent's settings.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (request.parent_death == ParentDeath::kill) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the signal was armed.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    }
    if (request.new_session && ::setsid() < 0) {
        const int error = errno;
        [[maybe_unused]] auto ignored = ::write(error_pipe, &error, sizeof error);
        ::_exit(127);
    }
    for (int index = 0; index < 3; ++index) {
        const int source = streams.source[index];
        if (source < 0) {
            continue;
        }
        // dup2 clears close-on-exec on the copy, but does nothing when both numbers are equal;
        // there the flag is cleared by hand, or the stream would vanish at exec. Sources of 3 or
        // above cannot be overwritten by an earlier turn of this loop.
        const int done = source == index ? ::fcntl(index, F_SETFD, 0) : ::dup2(source, index);
        if (done < 0) {
            const int error = errno;
            [[maybe_unused]] auto ignored = ::write(error_pipe, &error, sizeof error);
            ::_exit(127);
        }
    }
    mark_all_close_on_exec();
    ::execvpe(argv[0], argv, envp);
    // Reached only when exec failed, since a successful exec does not return.
    const int error = errno;
    [[maybe_unused]] auto ignored = ::write(error_pipe, &error, sizeof error);
    ::_exit(127);
}

// Zero when exec succeeded (the pipe closed), else the child's errno.
int read_exec_error(int fd) {
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &error, sizeof error);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file gives n == 0 and therefore 0; only a complete int counts as an error number.
        return n == static_cast<ssize_t>(sizeof error) ? error : 0;
    }
}

}  // namespace

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    // environ itself may be null, for example after clearenv.
    for (char** entry = environ; entry && *entry; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::expected<ChildProcess, std::string> spawn(const SpawnRequest& request) {
    ChildStreams streams;
    const Stdio* how[3] = {&request.stdin_stream, &request.stdout_stream, &request.stderr_stream};
    for (int index = 0; index < 3; ++index) {
        if (auto prepared = prepare_stream(streams, index, *how[index]); !prepared) {
            return std::unexpected(prepared.error());
        }
        assert((streams.source[index] < 0 || streams.source[index] >= 3 ||
                streams.source[index] == index) &&
               "a child's stream must come from a descriptor above the standard ones");
    }

    std::vector<std::string> argument_texts{request.program};
    argument_texts.insert(argument_texts.end(), request.args.begin(), request.args.end());
    // Built before the fork: allocating memory in the child could deadlock on a lock that another
    // thread held at that moment.
    std::vector<std::string> environment_texts =
        request.environment ? *request.environment : current_environment();
    const std::vector<char*> argv = pointers_to(argument_texts);
    const std::vector<char*> envp = pointers_to(environment_texts);

    int error_ends[2];
    if (::pipe2(error_ends, O_CLOEXEC) != 0) {
        return std::unexpected(os_error_text(errno));
    }
    UniqueFd error_read(error_ends[0]);
    UniqueFd error_write(error_ends[1]);

    // Taken before the fork so that the child can compare it with getppid.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::unexpected(os_error_text(errno));
    }
    if (pid == 0) {
        exec_child(streams, request, parent, argv.data(), envp.data(), error_write.get());
    }
    // The parent's write end must close before the read below, which would otherwise wait forever
    // for end of file after a successful exec.
    error_write.reset();
    ChildProcess child{pid};
    if (const int error = read_exec_error(error_read.get()); error != 0) {
        // The failed child exits right after reporting, so this wait is short and leaves no zombie
        // behind.
        reap_child(child);
        return std::unexpected(os_error_text(error));
    }
    std::optional<UniqueFd>* parent_ends[3] = {&child.stdin_pipe, &child.stdout_pipe,
                                               &child.stderr_pipe};
    for (int index = 0; index < 3; ++index) {
        if (streams.parent_pipe_ends[index]) {
            *parent_ends[index] = std::move(streams.parent_pipe_ends[index]);
        }
    }
    return child;
}

void kill_child(const ChildProcess& child) {
    // The pid check matters because kill treats -1 as every process it may signal and 0 as the
    // caller's own group.
    if (!child.reaped && child.pid > 0) {
        ::kill(child.pid, SIGKILL);
    }
}

void kill_process_group(const ChildProcess& child) {
    // Until the leader is reaped its pid cannot name another group.
    if (!child.reaped && child.pid > 0) {
        ::kill(-child.pid, SIGKILL);
    }
}

// Taken by value: the caller moves the child in, and its pipe ends close when the parameter is
// destroyed, after the signal.
void release_child(ChildProcess child) {
    kill_child(child);
}

std::expected<int, std::string> wait_for_exit(ChildProcess& child) {
    if (child.reaped || child.pid <= 0) {
        return std::unexpected(os_error_text(ECHILD));
    }
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0) {
        if (errno != EINTR) {
            const int error = errno;
            // Set on failure too, so that later calls neither wait for nor signal this pid.
            child.reaped = true;
            return std::unexpected(os_error_text(error));
        }
    }
    child.reaped = true;
    // The raw wait status, not the exit code: on Linux exit code 3 arrives as 768, and WIFEXITED
    // and WEXITSTATUS take it apart.
    return status;
}

void reap_child(ChildProcess& child) {
    (void)wait_for_exit(child);
}

}  // namespace util
