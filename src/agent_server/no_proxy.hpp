#pragma once

// The proxy-exclusion list the agent server gets, so loopback traffic never
// goes through a proxy. Thread-safe apart from reading the environment.

#include <string>
#include <string_view>
#include <vector>

#include "agent_server/launch_command.hpp"

namespace shell {

inline const std::vector<std::string> NO_PROXY_DEFAULTS = {"localhost", "127.0.0.1", "::1"};

// The pieces of both lists, trimmed, bracketed IPv6 addresses unbracketed, each
// once in order of first appearance, then the defaults not yet present.
[[nodiscard]] std::string merged_no_proxy(std::string_view lower, std::string_view upper);

// Sets no_proxy and NO_PROXY on the command to the merged list.
void merge_no_proxy(LaunchCommand& command);

}  // namespace shell
