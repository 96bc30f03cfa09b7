#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace account_auth_native {

// The authorization code carried by an acceptable callback address, or nothing.
[[nodiscard]] std::optional<std::string> callback_code(const std::optional<std::string>& address,
                                                       std::string_view state,
                                                       std::string_view expected_issuer);

}  // namespace account_auth_native
