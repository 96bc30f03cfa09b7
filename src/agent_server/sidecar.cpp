/*
 * Finds the agent server's executable, composes its command line, environment and streams, and
 * spawns it. launch_sidecar drives the steps: the locations become an ordered candidate list, the
 * first regular file becomes the program, and the captured shell environment is overlaid with the
 * application's own values. The log descriptors travel in the same struct as the command, because
 * the command refers to them by number and they must stay open until the spawn returns.
 */
#include "agent_server/sidecar.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "agent_server/no_proxy.hpp"
#include "agent_server/server_log.hpp"
#include "startup/startup_state_dir.hpp"
#include "util/file_io.hpp"

namespace shell {
namespace {

constexpr std::string_view SERVICE_NAME = "brimly-tessaro-service";
constexpr std::string_view SERVER_NAME = "taskhand-server";

// The folder holding the path: "" for a bare name, nothing for "/" or "".
std::optional<std::string> parent_of(std::string_view path) {
    // Trailing slashes go first, so "/a/b/" gives "/a" just as "/a/b" does.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path.empty() || path == "/") {
        return std::nullopt;
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        return std::string();
    }
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') {
        parent.remove_suffix(1);
    }
    // An empty parent means that the only slash left was the leading one: "/app" lies in "/".
    return std::string(parent.empty() ? "/" : parent);
}

std::string in_folder(std::string_view base, std::string_view folder, std::string_view name) {
    return util::join_path(util::join_path(base, folder), name);
}

// stat follows symbolic links, so a link to a regular file counts, while a folder of the same name
// does not.
bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The order is the priority: the resource folder, then folders near the executable. In each
// "sidecar" folder SERVICE_NAME is tried before SERVER_NAME.
std::vector<std::string> sidecar_candidates(const SidecarLocations& locations) {
    std::vector<std::string> candidates;
    if (locations.resource_dir) {
        candidates.push_back(in_folder(*locations.resource_dir, "sidecar", SERVICE_NAME));
        candidates.push_back(in_folder(*locations.resource_dir, "sidecar", SERVER_NAME));
    }
    if (!locations.executable_path) {
        return candidates;
    }
    const auto folder = parent_of(*locations.executable_path);
    if (!folder) {
        return candidates;
    }
    candidates.push_back(in_folder(*folder, "sidecar", SERVICE_NAME));
    candidates.push_back(in_folder(*folder, "sidecar", SERVER_NAME));
    // For "/X.app/Contents/MacOS/x" this looks in "/X.app/Contents/Resources/sidecar". A bare
    // executable name has the folder "", which has no parent, so this pair is skipped.
    if (const auto above = parent_of(*folder)) {
        const std::string resources = util::join_path(*above, "Resources");
        candidates.push_back(in_folder(resources, "sidecar", SERVICE_NAME));
        candidates.push_back(in_folder(resources, "sidecar", SERVER_NAME));
    }
    candidates.push_back(util::join_path(*folder, SERVER_NAME));
    return candidates;
}

std::string sidecar_executable(const SidecarLocations& locations) {
    for (const auto& candidate : sidecar_candidates(locations)) {
        if (is_regular_file(candidate)) {
            return candidate;
        }
    }
    return std::string(SIDECAR_MISSING_PATH);
}

SidecarCommand build_sidecar_command(const std::string& program,
                                     const StartupValues& values,
                                     const EnvMap& captured,
                                     const std::string& state_dir) {
    SidecarCommand sidecar;
    LaunchCommand& command = sidecar.command;
    command.program = program;
    command.args = {"--host", "127.0.0.1", "--port", std::to_string(values.port)};
    // The captured variables go in first, so that the fixed values below win when a shell profile
    // sets the same names.
    for (const auto& [name, value] : captured) {
        command.env[name] = value;
    }
    command.env["HELPMATE_EXIT_WITH_PARENT"] = "1";
    command.env["HELPMATE_PARENT_PID"] = std::to_string(::getpid());
    command.env["HELPMATE_API_TOKEN"] = values.api_token;
    command.env["BRIMLY_TESSARO_BUNDLE"] = "1";
    command.stdin_stream = util::Stdio::null();
    // This must follow the copy of the captured variables, so that exclusions set in the shell
    // profile are merged rather than lost.
    merge_no_proxy(command);

    // Without a log the launch still goes ahead, with the output streams left at the command's
    // defaults.
    sidecar.log = open_server_log(state_dir);
    if (sidecar.log) {
        command.stdout_stream = util::Stdio::from_fd(sidecar.log->get());
        // A duplicate shares the file position, so both streams interleave in one file.
        util::UniqueFd duplicate(::fcntl(sidecar.log->get(), F_DUPFD_CLOEXEC, 3));
        if (duplicate) {
            command.stderr_stream = util::Stdio::from_fd(duplicate.get());
            sidecar.log_duplicate = std::move(duplicate);
        }
    }
    return sidecar;
}

std::optional<util::ChildProcess> launch_sidecar(const SidecarLocations& locations,
                                                 const StartupValues& values) {
    const std::string program = sidecar_executable(locations);
    const EnvMap captured = sidecar_env();
    SidecarCommand sidecar = build_sidecar_command(program, values, captured, state_dir());
    // The sidecar local owns the log descriptors and outlives this call; they are closed here when
    // the function returns.
    auto child = util::spawn(to_spawn_request(sidecar.command));
    if (!child) {
        fmt::print(stderr, "[helpmate] failed to start server sidecar: {}\n", child.error());
        std::fflush(stderr);
        return std::nullopt;
    }
    return std::move(*child);
}

}  // namespace shell
