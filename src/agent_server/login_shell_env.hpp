#pragma once

// The environment of the user's login shell, which a program started from the
// desktop does not have (PATH additions from shell profiles above all).
// Reads the process environment; call from the main thread.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

using EnvMap = std::map<std::string, std::string>;

inline constexpr std::chrono::seconds ENV_CAPTURE_TIMEOUT{5};
inline constexpr std::string_view ENV_START_MARKER = "__VYX_ENV_START__";
inline constexpr std::string_view ENV_END_MARKER = "__VYX_ENV_END__";
// More output than this before the end marker captures nothing.
inline constexpr std::size_t ENV_CAPTURE_LIMIT = 4 * 1024 * 1024;
inline const std::vector<std::string> PATH_ADDITIONS = {"/opt/homebrew/bin", "/opt/homebrew/sbin",
                                                        "/usr/local/bin", "/usr/local/sbin",
                                                        "/opt/local/bin"};

// SHELL when set and valid UTF-8 (even empty), else the account's shell from
// the password database, else "/bin/sh".
[[nodiscard]] std::string login_shell();

// The variables printed between the markers, one "NAME=value" per line.
[[nodiscard]] EnvMap parse_captured_env(std::string_view output);

// Runs the shell as a login shell that prints its environment between the
// markers and parses what it printed up to the end marker within the timeout.
// Empty on any failure. The shell runs in a session of its own, and its whole
// process group (what its profile started in the background too) is killed
// once the capture is done or timed out.
[[nodiscard]] EnvMap capture_login_shell_env(const std::string& shell,
                                             std::chrono::milliseconds timeout);

// Stores PATH in the map: the captured PATH (else the application's, else
// empty) without empty entries, plus each existing addition not yet listed.
void complete_path(EnvMap& env,
                   const char* application_path,
                   const std::vector<std::string>& additions);

// The login shell's variables without SHLVL, PWD, OLDPWD and "_", with the
// completed PATH; empty, with no shell run, when SHLVL is set.
[[nodiscard]] EnvMap sidecar_env();

}  // namespace shell
