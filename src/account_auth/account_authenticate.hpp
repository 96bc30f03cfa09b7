#pragma once

// The `account_authenticate` command: checks the page's arguments, hands one
// request to the native sign-in module and waits for its one reply.
// Thread-safe; `account_authenticate` blocks its thread for up to the reply
// wait, so it belongs on the blocking pool.

#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "account_auth/native.hpp"

namespace account_auth {

inline constexpr std::size_t STATE_BYTE_LIMIT = 256;
inline constexpr std::size_t URL_BYTE_LIMIT = 16'384;
inline constexpr std::chrono::seconds SIGN_IN_REPLY_WAIT{270};

// The command's arguments after the dispatcher's extraction.
struct AccountAuthArgs {
    std::string operation;
    std::string state;
    std::optional<std::string> url;
};

struct NativeBridge {
    native::NativeEntry entry;
    // Measured on the monotonic clock, which stops while the computer sleeps.
    std::chrono::steady_clock::duration reply_wait = SIGN_IN_REPLY_WAIT;
};

// Resolves with the module's reply object, or fails with "invalid_request",
// "not_available", "cancelled" or "sign_in_failed".
[[nodiscard]] std::expected<nlohmann::ordered_json, std::string> account_authenticate(
    const AccountAuthArgs& args,
    const NativeBridge& bridge);

// The request text handed to the module: compact, keys in this order.
[[nodiscard]] std::string account_auth_request(const AccountAuthArgs& args);

// What the page receives for the text the module replied (nothing: no reply).
[[nodiscard]] std::expected<nlohmann::ordered_json, std::string> map_sign_in_reply(
    const std::optional<std::string>& reply);

}  // namespace account_auth
