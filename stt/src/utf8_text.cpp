/*
 * Walks a byte string one sequence at a time and reports the first fault, or nothing when all of
 * it is valid. The lead byte gives the length, and the limits on the second byte keep out overlong
 * forms, surrogates and values above U+10FFFF.
 */
#include "utf8_text.hpp"

namespace vyx_stt {
namespace {

// Length of the sequence the lead byte starts, 0 when it cannot start one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // C0 and C1 could only start overlong forms of ASCII, so they get 0.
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
            // Tested before each byte, so a bad byte ahead of the end is reported as invalid, not
            // as incomplete.
            if (at + i >= bytes.size()) {
                return Utf8Fault{at, std::nullopt};
            }
            const auto byte = static_cast<unsigned char>(bytes[at + i]);
            const bool ok = i == 1 ? second_byte_ok(lead, byte) : byte >= 0x80 && byte <= 0xBF;
            if (!ok) {
                // Counts the bytes accepted before the bad one: E2 82 41 gives 2, E2 41 gives 1.
                return Utf8Fault{at, i};
            }
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace vyx_stt
