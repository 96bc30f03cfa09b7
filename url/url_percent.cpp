// Percent-encoding sets, percent-decoding and UTF-8 repair for the URL parser.

#include "url/url_internal.hpp"

namespace url::detail {
namespace {

// Space is left out here, and "%" is in none of the sets built from this one. Existing escapes
// therefore pass through: "%20" does not turn into "%2520".
constexpr EncodeSet make_c0_control_set() {
    EncodeSet set{};
    for (int b = 0; b < 256; ++b) {
        set[b] = b < 0x20 || b > 0x7E;
    }
    return set;
}

// Works on its own copy, so the set passed in stays unchanged. The cast keeps a negative char from
// becoming an index.
constexpr EncodeSet with(EncodeSet set, std::string_view extra) {
    for (char c : extra) {
        set[static_cast<unsigned char>(c)] = true;
    }
    return set;
}

constexpr EncodeSet C0_CONTROL_SET = make_c0_control_set();
// Not a superset of the query set or the reverse: "#" is encoded only there, "`" only here.
constexpr EncodeSet FRAGMENT_SET = with(C0_CONTROL_SET, " \"<>`");
constexpr EncodeSet QUERY_SET = with(C0_CONTROL_SET, " \"#<>");
constexpr EncodeSet SPECIAL_QUERY_SET = with(QUERY_SET, "'");
constexpr EncodeSet PATH_SET = with(QUERY_SET, "?^`{}");
constexpr EncodeSet USERINFO_SET = with(PATH_SET, "/:;=@[\\]^|");

constexpr char HEX_UPPER[] = "0123456789ABCDEF";

}  // namespace

const EncodeSet& encode_set(EncodeSetName name) {
    switch (name) {
        case EncodeSetName::C0Control:
            return C0_CONTROL_SET;
        case EncodeSetName::Fragment:
            return FRAGMENT_SET;
        case EncodeSetName::Query:
            return QUERY_SET;
        case EncodeSetName::SpecialQuery:
            return SPECIAL_QUERY_SET;
        case EncodeSetName::Path:
            return PATH_SET;
        case EncodeSetName::Userinfo:
            return USERINFO_SET;
    }
    // Reached only when `name` holds a value that is none of the enumerators.
    return C0_CONTROL_SET;
}

void append_percent_encoded(std::string& out, char c, const EncodeSet& set) {
    const auto byte = static_cast<unsigned char>(c);
    if (!set[byte]) {
        out.push_back(c);
        return;
    }
    // One byte becomes three characters: 0x22 splits into 2 and 2 and gives "%22".
    out.push_back('%');
    out.push_back(HEX_UPPER[byte >> 4]);
    out.push_back(HEX_UPPER[byte & 0xF]);
}

// Copies unencoded stretches in one go. For "a b" with the path set, the space at index 1 flushes
// "a", adds "%20" and moves run_start to 2; the last append adds "b". If the final byte was
// encoded, that append is empty.
void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set) {
    size_t run_start = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        if (set[static_cast<unsigned char>(input[i])]) {
            out.append(input.substr(run_start, i - run_start));
            append_percent_encoded(out, input[i], set);
            run_start = i + 1;
        }
    }
    out.append(input.substr(run_start));
}

// Makes a single pass, so decoded output is not decoded again: "%2541" gives "%41". In "%41%4" the
// second "%" has only one digit behind it and is copied, giving "A%4". The result may be
// ill-formed UTF-8.
std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
            is_ascii_hex_digit(input[i + 2])) {
            out.push_back(
                static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
            continue;
        }
        out.push_back(input[i]);
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
// When 0, `*bad` is how many bytes form the maximal ill-formed prefix to replace by one U+FFFD.
size_t utf8_sequence_length(std::string_view s, size_t pos, size_t* bad) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    *bad = 1;
    if (lead < 0x80) {
        return 1;
    }
    size_t needed = 0;
    // These bounds apply to the second byte only, where some lead bytes allow less than
    // 0x80..0xBF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    // 0xC0 and 0xC1 are not accepted as leads, since they could only start overlong forms of
    // ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        // After 0xE0 a lower second byte would be overlong; after 0xED a higher one would encode a
        // surrogate.
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        // After 0xF0 a lower second byte would be overlong; after 0xF4 a higher one would exceed
        // U+10FFFF.
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t seen = 0; seen < needed; ++seen) {
        const size_t at = pos + 1 + seen;
        if (at >= s.size()) {
            *bad = 1 + seen;
            return 0;
        }
        const auto b = static_cast<unsigned char>(s[at]);
        // The offending byte is not counted as bad, so it is read again as a possible lead: E2 82
        // 41 yields one U+FFFD for two bytes and keeps the "A".
        if (b < lower || b > upper) {
            *bad = 1 + seen;
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
    }
    return needed + 1;
}

}  // namespace

bool is_well_formed_utf8(std::string_view input) {
    size_t bad = 0;
    for (size_t i = 0; i < input.size();) {
        if (static_cast<unsigned char>(input[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t len = utf8_sequence_length(input, i, &bad);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string to_well_formed_utf8(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    size_t bad = 0;
    for (size_t i = 0; i < input.size();) {
        const size_t len = utf8_sequence_length(input, i, &bad);
        if (len == 0) {
            out.append("\xEF\xBF\xBD");
            // `bad` is at least 1, so the loop moves on.
            i += bad;
            continue;
        }
        out.append(input.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace url::detail
