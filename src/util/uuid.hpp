#pragma once

// Random (version 4) UUIDs from the system's cryptographic source. Thread-safe.

#include <array>
#include <cstdint>
#include <expected>
#include <string>

namespace util {

using Uuid = std::array<uint8_t, 16>;

// 16 fresh bytes from getentropy with the version nibble 4 and the variant bits 10.
[[nodiscard]] std::expected<Uuid, std::string> random_uuid_v4();

// 32 lower-case hexadecimal digits.
[[nodiscard]] std::string uuid_simple(const Uuid& uuid);
// 8-4-4-4-12 lower-case hexadecimal digits.
[[nodiscard]] std::string uuid_hyphenated(const Uuid& uuid);

}  // namespace util
