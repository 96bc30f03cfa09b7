#include "utf8_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vyx_stt {
namespace {

// Length of the sequence the lead byte starts, 0 when it cannot start one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The allowed range of the byte after the lead; later bytes are 80..BF.
bool second_byte_ok(unsigned char lead, unsigned char byte) {
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0 && byte <= 0xBF;
        case 0xED:
            return byte >= 0x80 && byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90 && byte <= 0xBF;
        case 0xF4:
            return byte >= 0x80 && byte <= 0x8F;
        default:
            return byte >= 0x80 && byte <= 0xBF;
    }
}

constexpr std::array<char32_t, 25> WHITE_SPACE = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t c) {
    return std::find(WHITE_SPACE.begin(), WHITE_SPACE.end(), c) != WHITE_SPACE.end();
}

char32_t decode_at(std::string_view text, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        case 3:
            return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        default:
            return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) |
                   ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    }
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = sequence_length(lead);
        if (length == 0) {
            return Utf8Fault{at, 1};
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (at + i >= bytes.size()) {
                return Utf8Fault{at, std::nullopt};
            }
            const auto byte = static_cast<unsigned char>(bytes[at + i]);
            const bool ok = i == 1 ? second_byte_ok(lead, byte) : byte >= 0x80 && byte <= 0xBF;
            if (!ok) {
                return Utf8Fault{at, i};
            }
        }
        at += length;
    }
    return std::nullopt;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = sequence_length(static_cast<unsigned char>(text[begin]));
        if (length == 0 || begin + length > text.size() ||
            !is_white_space(decode_at(text, begin, length))) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) {
            --start;
        }
        std::size_t length = end - start;
        if (sequence_length(static_cast<unsigned char>(text[start])) != length ||
            !is_white_space(decode_at(text, start, length))) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace vyx_stt
