/*
 * Opens a target by running a helper program found on PATH and waiting for its exit status.
 * open_with_default_handler() looks up the executable, prepares the child's standard streams,
 * spawns it and collects it with wait_for(); a failure at any step ends the call with an error
 * text. The only state is local to a call, apart from the process environment, which is read for
 * PATH and passed on to the child.
 */
#include "plugins/opener/default_handler.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace framework::plugins {

namespace {

constexpr const char* OPENER_PROGRAM = "xdg-open";

class SpawnActions {
  public:
    // Remembers whether initialisation worked, since only an initialised object may be changed or
    // destroyed.
    SpawnActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnActions() {
        if (m_ok)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    // A copy would destroy the same underlying actions twice.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // Every standard stream of the child on /dev/null.
    bool null_standard_streams() {
        if (!m_ok)
            return false;
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags, 0) != 0)
                return false;
        }
        return true;
    }
    posix_spawn_file_actions_t* get() { return &m_actions; }

  private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

Result<int> wait_for(pid_t pid) {
    int status = 0;
    // A signal handled by this process can interrupt the wait with EINTR; the child is then still
    // uncollected, so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return fail(
                fmt::format("cannot wait for {}: {}", OPENER_PROGRAM, std::strerror(errno)));
    }
    if (WIFSIGNALED(status))
        return fail(fmt::format("{} ended by signal {}", OPENER_PROGRAM, WTERMSIG(status)));
    // Without extra wait options waitpid reports only ended children, so one not killed by a
    // signal has exited and has a status.
    return WEXITSTATUS(status);
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                  std::string_view search_path) {
    std::size_t start = 0;
    // The comparison includes the end so that a trailing empty entry counts. "/usr/bin::/bin" has
    // 14 characters: start goes 0, 9, 10, giving "/usr/bin", the working directory and "/bin",
    // then 15 ends the loop. An empty search path gives one entry, the working directory.
    while (start <= search_path.size()) {
        std::size_t end = search_path.find(':', start);
        if (end == std::string_view::npos)
            end = search_path.size();
        std::filesystem::path dir(search_path.substr(start, end - start));
        std::filesystem::path candidate =
            (dir.empty() ? std::filesystem::path(".") : dir) / program;
        std::error_code error;
        // A directory can also pass the X_OK test, so the file type is checked first.
        if (std::filesystem::is_regular_file(candidate, error) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

Result<void> open_with_default_handler(const std::string& target) {
    const char* path_env = std::getenv("PATH");
    auto program = find_on_path(OPENER_PROGRAM, path_env ? path_env : "/usr/bin:/bin");
    if (!program)
        return fail(fmt::format("{} was not found on PATH", OPENER_PROGRAM));

    SpawnActions actions;
    if (!actions.null_standard_streams())
        return fail("cannot prepare the standard streams");
    std::string program_text = program->string();
    // argv needs writable characters, so both strings are copied into locals that last through the
    // spawn.
    std::string argument = target;
    char* argv[] = {program_text.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (int error = posix_spawn(&pid, program_text.c_str(), actions.get(), nullptr, argv, environ);
        error != 0)
        return fail(fmt::format("cannot start {}: {}", OPENER_PROGRAM, std::strerror(error)));

    auto status = wait_for(pid);
    if (!status)
        return fail(std::move(status.error()));
    if (*status != 0)
        return fail(fmt::format("{} exited with status {}", OPENER_PROGRAM, *status));
    return {};
}

}  // namespace framework::plugins
