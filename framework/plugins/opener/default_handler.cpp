#include "plugins/opener/default_handler.hpp"

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "util/process.hpp"

namespace framework::plugins {

namespace {

constexpr const char* OPENER_PROGRAM = "xdg-open";

// Only the three null streams and default signal handling reach the opener, so
// the browser it may start inherits nothing of the app. No parent-death signal:
// the opener can exec the browser itself, and what the user opened stays open
// when the app quits. The opener is waited for, so it never lingers unseen.
util::SpawnRequest opener_request(const std::filesystem::path& program, const std::string& target) {
    util::SpawnRequest request{program.string(), {target}};
    request.stdin_stream = util::Stdio::null();
    request.stdout_stream = util::Stdio::null();
    request.stderr_stream = util::Stdio::null();
    request.parent_death = util::ParentDeath::survive;
    return request;
}

Result<int> run_to_exit(const util::SpawnRequest& request) {
    auto child = util::spawn(request);
    if (!child)
        return fail(fmt::format("cannot start {}: {}", OPENER_PROGRAM, child.error()));
    auto status = util::wait_for_exit(*child);
    if (!status)
        return fail(fmt::format("cannot wait for {}: {}", OPENER_PROGRAM, status.error()));
    if (WIFSIGNALED(*status))
        return fail(fmt::format("{} ended by signal {}", OPENER_PROGRAM, WTERMSIG(*status)));
    return WEXITSTATUS(*status);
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

    auto status = run_to_exit(opener_request(*program, target));
    if (!status)
        return fail(std::move(status.error()));
    if (*status != 0)
        return fail(fmt::format("{} exited with status {}", OPENER_PROGRAM, *status));
    return {};
}

}  // namespace framework::plugins
