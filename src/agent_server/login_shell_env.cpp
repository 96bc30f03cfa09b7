/*
 * Builds the variables a child needs when the application was not started from a shell. The user's
 * login shell is run once to print its environment between two markers, a reader thread collects
 * the text until a deadline, and the lines are parsed into a map. Shell bookkeeping is then
 * removed and PATH is extended with extra directories. A capture that fails or times out gives an
 * empty map, and PATH is still completed from the application's own.
 */
#include "agent_server/login_shell_env.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "agent_server/env_capture_reader.hpp"
#include "util/process.hpp"
#include "util/utf8.hpp"

namespace shell {

std::string login_shell() {
    if (const char* shell = std::getenv("SHELL"); shell && util::is_valid_utf8(shell)) {
        return shell;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call returns 0 with a null result when the user has no entry, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_shell && found->pw_shell[0] != '\0') {
        return found->pw_shell;
    }
    return "/bin/sh";
}

// Lines before the start marker, such as a greeting printed by a profile, are ignored, and parsing
// stops at the end marker. If a name occurs twice the last value stays.
EnvMap parse_captured_env(std::string_view output) {
    EnvMap env;
    bool reading = false;
    while (!output.empty()) {
        const size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (end == std::string_view::npos) {
            output = {};
        } else {
            output.remove_prefix(end + 1);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
        }
        // Trimming serves only the marker comparison; a variable's value keeps its trailing
        // spaces.
        const std::string_view trimmed = util::trim_unicode_whitespace_end(line);
        if (trimmed == ENV_START_MARKER) {
            reading = true;
            continue;
        }
        if (trimmed == ENV_END_MARKER) {
            break;
        }
        if (!reading) {
            continue;
        }
        // The first equals sign splits the line, so "A=b=c" gives A the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        const std::string_view name = line.substr(0, equals);
        // Skips text that is no variable, such as the continuation "if x = 1" of a multi-line
        // value.
        if (util::contains_unicode_whitespace(name)) {
            continue;
        }
        env[std::string(name)] = std::string(line.substr(equals + 1));
    }
    return env;
}

EnvMap capture_login_shell_env(const std::string& shell, std::chrono::milliseconds timeout) {
    util::SpawnRequest request{shell,
                               {"-ilc", "echo __VYX_ENV_START__; env; echo __VYX_ENV_END__"}};
    request.stdin_stream = util::Stdio::null();
    request.stdout_stream = util::Stdio::pipe();
    request.stderr_stream = util::Stdio::null();
    // Without a terminal the shell keeps every job in its own group.
    request.new_session = true;
    auto child = util::spawn(request);
    if (!child) {
        return {};
    }
    auto channel = start_env_capture_reader(std::move(*child->stdout_pipe));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> output = channel->receive_until(deadline);
    // Runs after success and timeout alike, to stop jobs the profile left behind. The kill
    // precedes the reaping because a reaped process number may be reused.
    util::kill_process_group(*child);
    util::reap_child(*child);
    if (!output) {
        return {};
    }
    return parse_captured_env(*output);
}

namespace {

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> path_pieces(std::string_view path) {
    std::vector<std::string> pieces;
    while (true) {
        const size_t colon = path.find(':');
        const std::string_view piece = path.substr(0, colon);
        // Empty pieces are dropped, so "/a::/b:" becomes /a and /b.
        if (!piece.empty()) {
            pieces.emplace_back(piece);
        }
        if (colon == std::string_view::npos) {
            return pieces;
        }
        path.remove_prefix(colon + 1);
    }
}

}  // namespace

void complete_path(EnvMap& env,
                   const char* application_path,
                   const std::vector<std::string>& additions) {
    std::string base;
    // A captured PATH is used even when empty; the application's own serves only when none was
    // captured.
    if (auto captured = env.find("PATH"); captured != env.end()) {
        base = captured->second;
    } else if (application_path && util::is_valid_utf8(application_path)) {
        base = application_path;
    }
    std::vector<std::string> pieces = path_pieces(base);
    for (const auto& directory : additions) {
        // Additions go at the end, so directories already listed keep priority in lookups. Only
        // additions must exist on disk; captured pieces are kept unchecked.
        if (std::find(pieces.begin(), pieces.end(), directory) == pieces.end() &&
            is_directory(directory)) {
            pieces.push_back(directory);
        }
    }
    std::string joined;
    for (const auto& piece : pieces) {
        if (!joined.empty()) {
            joined += ':';
        }
        joined += piece;
    }
    env["PATH"] = joined;
}

EnvMap sidecar_env() {
    // Shells export SHLVL, so its presence means the environment already came through one and no
    // capture is run.
    if (std::getenv("SHLVL") != nullptr) {
        return {};
    }
    EnvMap env = capture_login_shell_env(login_shell(), ENV_CAPTURE_TIMEOUT);
    // These describe the capturing shell itself, not the user's settings.
    for (const char* name : {"SHLVL", "PWD", "OLDPWD", "_"}) {
        env.erase(name);
    }
    complete_path(env, std::getenv("PATH"), PATH_ADDITIONS);
    return env;
}

}  // namespace shell
