#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace account_auth_native {

// Parses one JSON text; nothing when it is not JSON.
[[nodiscard]] std::optional<nlohmann::ordered_json> read_json(std::string_view text);

// Compact JSON; the empty text when the value cannot be written.
[[nodiscard]] std::string write_json(const nlohmann::ordered_json& value);

}  // namespace account_auth_native
