/*
 * Derives the resource directory from an absolute executable path, falling back to the
 * executable's own directory.
 */
#include "framework/resource_dir.hpp"

#include <system_error>

namespace framework {

std::optional<std::filesystem::path> resource_dir_of_executable(
    const std::filesystem::path& executable) {
    if (!executable.is_absolute() || !executable.has_parent_path())
        return std::nullopt;
    std::filesystem::path dir = executable.parent_path();
    if (dir.filename() == "bin") {
        // /opt/bin/app looks for /opt/share/brimly-tessaro.
        std::filesystem::path installed = dir.parent_path() / "share" / "brimly-tessaro";
        // With an error code a failed lookup counts as "no such directory" instead of throwing.
        std::error_code error;
        if (std::filesystem::is_directory(installed, error))
            return installed;
    }
    return dir;
}

}  // namespace framework
