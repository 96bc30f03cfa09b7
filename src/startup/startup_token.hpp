#pragma once

#include <expected>
#include <string>

namespace shell {

// Two random version-4 UUIDs back to back as 64 lower-case hexadecimal digits.
// Fails only when the system's random source does.
[[nodiscard]] std::expected<std::string, std::string> generate_api_token();

}  // namespace shell
