/*
 * Fixes the limits, the callback address and the ready-made early answer that the request and
 * callback checks use.
 */
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace account_auth_native {

// In bytes, measured after `utf8_lossy`; exactly 32,768 still pass.
inline constexpr std::size_t REQUEST_TEXT_LIMIT = 32'768;
inline constexpr std::size_t STATE_CHARACTER_LIMIT = 256;
// Four minutes.
inline constexpr std::chrono::milliseconds AUTHENTICATION_TIMEOUT{240'000};

// The application's identifier; the identity provider calls back on this scheme.
inline constexpr std::string_view BUNDLE_IDENTIFIER = "com.lumora.brimly.tessaro";
inline constexpr std::string_view CALLBACK_HOST = "auth";
inline constexpr std::string_view CALLBACK_PATH = "/callback";
inline constexpr std::array<std::string_view, 5> ALLOWED_CALLBACK_ITEM_NAMES = {
    "state", "code", "error", "error_description", "iss"};
inline constexpr std::size_t CALLBACK_CODE_LIMIT = 8'192;

// Has the same `ok` and `code` fields as the reply that `finish` builds.
inline constexpr const char* EARLY_REPLY = R"({"ok":false,"code":"not_available"})";

}  // namespace account_auth_native
