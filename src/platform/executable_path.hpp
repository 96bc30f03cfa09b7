#pragma once

#include <optional>
#include <string>

namespace platform {

// The running program's own path, when the system can tell.
[[nodiscard]] std::optional<std::string> executable_path();

}  // namespace platform
