/*
 * Finds the program's file by reading the /proc/self/exe link; a failed read gives nullopt instead
 * of an exception.
 */
#include "platform/executable_path.hpp"

#include <filesystem>
#include <system_error>

namespace platform {

std::optional<std::string> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace platform
