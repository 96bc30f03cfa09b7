#pragma once

// Starting child processes without leaking descriptors, and ending them.
//
// A child gets SIGKILL when the thread that started it ends (the kernel's
// parent-death signal follows the spawning thread), unless its request lets it
// outlive the app. Spawn the others only from a thread that lives as long as
// the child should: the main thread.
// Thread-safety: spawn may be called from any thread; a ChildProcess is a plain
// value used from one thread at a time.

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "util/fd.hpp"

namespace util {

struct Stdio {
    enum class Kind { Inherit, Null, Pipe, Fd };
    Kind kind = Kind::Inherit;
    // For Kind::Fd: borrowed; the child gets a duplicate of it.
    int fd = -1;

    static Stdio inherit() { return {}; }
    static Stdio null() { return {Kind::Null}; }
    static Stdio pipe() { return {Kind::Pipe}; }
    static Stdio from_fd(int fd) { return {Kind::Fd, fd}; }
};

enum class ParentDeath {
    // SIGKILL when the spawning thread ends: helpers that serve the app alone.
    kill,
    // Nothing: for a child that may become or start something the user keeps
    // after the app has gone (a browser).
    survive,
};

struct SpawnRequest {
    // A path, or a bare name looked up on PATH.
    std::string program;
    std::vector<std::string> args;
    // "NAME=value" entries; nothing means the parent's own environment.
    std::optional<std::vector<std::string>> environment;
    Stdio stdin_stream;
    Stdio stdout_stream;
    Stdio stderr_stream;
    // A new session: the child leads a process group of its own (which
    // kill_process_group ends whole) and has no controlling terminal.
    bool new_session = false;
    ParentDeath parent_death = ParentDeath::kill;
};

struct ChildProcess {
    pid_t pid = -1;
    // The exit status has been collected; the pid may belong to someone else now.
    bool reaped = false;
    // The parent's ends of the pipes asked for.
    std::optional<UniqueFd> stdin_pipe;
    std::optional<UniqueFd> stdout_pipe;
    std::optional<UniqueFd> stderr_pipe;
};

// The child starts with the default signal mask and SIGPIPE at its default,
// the three streams as asked and no other descriptor of the parent. The error
// is the system's text for a failed fork or exec.
[[nodiscard]] std::expected<ChildProcess, std::string> spawn(const SpawnRequest& request);

// SIGKILL unless the child was already reaped; errors are ignored.
void kill_child(const ChildProcess& child);

// SIGKILL to every process of the group a new-session child leads, itself
// included, unless the child was already reaped; errors are ignored.
void kill_process_group(const ChildProcess& child);

// Lets the child go for good: SIGKILL unless reaped, then its pipes close.
// It is not waited for.
void release_child(ChildProcess child);

// Waits for the child to end (retrying after signals), marks it reaped and
// gives its wait status (see waitpid); the error is the system's text.
[[nodiscard]] std::expected<int, std::string> wait_for_exit(ChildProcess& child);

// wait_for_exit without the status; errors are ignored.
void reap_child(ChildProcess& child);

// The parent's environment as "NAME=value" entries.
[[nodiscard]] std::vector<std::string> current_environment();

}  // namespace util
