#pragma once

// Where the application's resources live, given the running executable's path.
// Thread-safe (reads the file system only).

#include <filesystem>
#include <optional>

namespace framework {

// The executable's folder in a build tree; <prefix>/share/brimly-tessaro once
// installed under <prefix>/bin. Nothing for a path without a folder: the
// working directory is never a stand-in, since it is wherever the user was.
[[nodiscard]] std::optional<std::filesystem::path> resource_dir_of_executable(
    const std::filesystem::path& executable);

}  // namespace framework
