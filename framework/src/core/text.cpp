/*
 * Decodes percent escapes, repairs ill-formed UTF-8 and compares suffixes without regard to ASCII
 * case. The functions share no state and build new strings or return a flag. percent_decode() can
 * yield arbitrary bytes, which utf8_lossy() can then turn into valid UTF-8.
 */
#include "core/text.hpp"

#include <cstdint>

namespace framework::detail {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 with `consumed`
// set to the maximal subpart to replace.
std::size_t well_formed_length(std::string_view s, std::size_t i, std::size_t& consumed) {
    // Goes through uint8_t because a plain char may be signed, which would make bytes from 0x80 up
    // compare as negative.
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    consumed = 1;
    if (lead < 0x80)
        return 1;
    std::size_t need = 0;
    // Only the second byte's range depends on the lead: it shuts out overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence; one byte is
        // consumed.
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size())
            return 0;
        const std::uint8_t b = byte(i + k);
        const std::uint8_t lo = k == 1 ? low : 0x80;
        const std::uint8_t hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return 0;
        // Counts the bytes accepted so far. For E2 82 41 it reaches 2 before 41 fails, so E2 82
        // becomes one U+FFFD and 41 is read afresh as "A".
        consumed = k + 1;
    }
    return need + 1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3, so 0 + 2 < 3 holds and 4 * 16 +
        // 1 gives 65, "A". In "%4" the percent sign is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = well_formed_length(bytes, i, consumed);
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(REPLACEMENT);
            // consumed is at least 1, so the loop always advances.
            i += consumed;
        }
    }
    return out;
}

bool ends_with_ascii_nocase(std::string_view text, std::string_view suffix) {
    // Must come first, or the subtraction below would wrap around.
    if (suffix.size() > text.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = tail[i];
        char b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace framework::detail
