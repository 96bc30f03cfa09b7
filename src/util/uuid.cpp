/*
 * Draws version 4 UUIDs from the system's random source and formats a UUID's bytes as hexadecimal
 * text, with or without hyphens.
 */
#include "util/uuid.hpp"

#include <unistd.h>

#include <cerrno>

#include "util/fd.hpp"

namespace util {

std::expected<Uuid, std::string> random_uuid_v4() {
    Uuid uuid{};
    if (::getentropy(uuid.data(), uuid.size()) != 0) {
        return std::unexpected(os_error_text(errno));
    }
    // Only the high nibble is replaced: a random 0xab becomes 0x4b.
    uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0f) | 0x40);
    // Only the top two bits are replaced: 0xff becomes 0xbf, so this digit reads 8, 9, a or b.
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3f) | 0x80);
    return uuid;
}

namespace {

void append_hex(std::string& out, uint8_t byte) {
    constexpr char digits[] = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

}  // namespace

std::string uuid_simple(const Uuid& uuid) {
    std::string out;
    out.reserve(32);
    for (uint8_t byte : uuid) {
        append_hex(out, byte);
    }
    return out;
}

std::string uuid_hyphenated(const Uuid& uuid) {
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < uuid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        append_hex(out, uuid[i]);
    }
    return out;
}

}  // namespace util
