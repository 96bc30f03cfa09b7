#pragma once

// The agent server's log: one file per launch, the previous one kept as ".old".

#include <optional>
#include <string>
#include <string_view>

#include "util/fd.hpp"

namespace shell {

inline constexpr std::string_view SERVER_LOG_NAME = "taskhand-server.log";
inline constexpr std::string_view SERVER_LOG_OLD_NAME = "taskhand-server.log.old";

// Creates <state_dir>/logs, moves an existing log aside and opens a fresh,
// empty log for writing (close-on-exec). Nothing on any failure.
[[nodiscard]] std::optional<util::UniqueFd> open_server_log(const std::string& state_dir);

}  // namespace shell
