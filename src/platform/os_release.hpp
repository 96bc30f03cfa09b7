#pragma once

// The operating system's own description from os-release. Thread-safe (reads files only).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline const std::vector<std::string> OS_RELEASE_PATHS = {"/etc/os-release", "/usr/lib/os-release"};

// KEY=value lines; values may be quoted with ' or " (with backslash escapes in
// double quotes). Comments and malformed lines are skipped.
[[nodiscard]] std::map<std::string, std::string> parse_os_release(std::string_view text);

// The first readable file among the paths, parsed; empty when none can be read.
[[nodiscard]] std::map<std::string, std::string> read_os_release(
    const std::vector<std::string>& paths = OS_RELEASE_PATHS);

// VERSION_ID decoded as UTF-8 (ill-formed bytes replaced) and trimmed; empty when absent.
[[nodiscard]] std::string os_version(const std::vector<std::string>& paths = OS_RELEASE_PATHS);

}  // namespace platform
