#pragma once

// A program to start with variables laid over the application's own environment.
// Thread-safety: a plain value; reads the process environment.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/process.hpp"

namespace shell {

struct LaunchCommand {
    std::string program;
    std::vector<std::string> args;
    // Set on top of the inherited environment; nothing is ever removed.
    std::map<std::string, std::string> env;
    util::Stdio stdin_stream = util::Stdio::null();
    util::Stdio stdout_stream = util::Stdio::null();
    util::Stdio stderr_stream = util::Stdio::null();
};

// The value the variable will have in the child: the command's own (with
// ill-formed UTF-8 replaced), else the application's when valid UTF-8, else empty.
[[nodiscard]] std::string command_env_var(const LaunchCommand& command, std::string_view name);

// The application's environment with the command's variables laid over it.
[[nodiscard]] util::SpawnRequest to_spawn_request(const LaunchCommand& command);

}  // namespace shell
