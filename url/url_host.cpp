// Host parsing: domains (through UTS #46 in ICU), IPv4 in all its legacy forms, IPv6 and
// the opaque hosts of non-special URLs. Each parser returns the host serialised.

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "url/url_internal.hpp"

namespace url::detail {
namespace {

bool is_forbidden_host_byte(char c) {
    switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// The domain check adds '%' to the host check because it runs after percent-decoding, when a '%'
// that is left came from "%25" or from a broken escape. Opaque hosts are not decoded, so they may
// keep theirs. The unsigned copy stops bytes from 0x80 up, negative where char is signed, from
// counting as control characters.
bool is_forbidden_domain_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return is_forbidden_host_byte(c) || b <= 0x1F || c == '%' || b == 0x7F;
}

// --- IPv6 -------------------------------------------------------------------------------

using Ipv6Address = std::array<uint16_t, 8>;

// Takes the text between the brackets. `piece_index` is the next of the eight 16-bit pieces to
// fill, and `compress` the index just after the "::", which itself counts as one piece. Pieces
// after the "::" are first stored right behind it and moved to the end once their number is known.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    size_t piece_index = 0;
    std::optional<size_t> compress;
    size_t p = 0;
    // Reading past the end yields '\0', so look-ahead needs no bounds check. A real NUL in the
    // input looks the same, which is why some tests below also ask eof().
    const auto at = [&](size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
    const auto eof = [&] { return p >= input.size(); };

    // A leading colon is valid only as the first half of "::"; ":1" fails here.
    if (at(p) == ':') {
        if (at(p + 1) != ':') {
            return std::nullopt;
        }
        p += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (!eof()) {
        // Input is left but all eight pieces are used. Stopping here also keeps the write to
        // `address[piece_index]` below within the array.
        if (piece_index == 8) {
            return std::nullopt;
        }
        // The colon that ends a piece is already consumed further down, so a colon at this point
        // is the second one of "::". Only one is allowed, since two would leave the number of
        // zeros in each unknown.
        if (at(p) == ':') {
            if (compress) {
                return std::nullopt;
            }
            ++p;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        uint32_t value = 0;
        size_t length = 0;
        // Stops after four digits, so a fifth one, as in "12345", is neither colon nor end and is
        // refused below.
        while (length < 4 && !eof() && is_ascii_hex_digit(at(p))) {
            value = value * 0x10 + static_cast<uint32_t>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.' && !eof()) {
            if (length == 0 || piece_index > 6) {
                return std::nullopt;
            }
            p -= length;
            int numbers_seen = 0;
            while (!eof()) {
                if (numbers_seen > 0) {
                    if (at(p) != '.' || numbers_seen >= 4) {
                        return std::nullopt;
                    }
                    ++p;
                }
                if (eof() || !is_ascii_digit(at(p))) {
                    return std::nullopt;
                }
                std::optional<uint32_t> ipv4_piece;
                while (!eof() && is_ascii_digit(at(p))) {
                    const auto number = static_cast<uint32_t>(at(p) - '0');
                    // The empty optional tells "no digit yet" from a value of 0: a single "0" is
                    // accepted, while "01" fails at its second digit.
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        *ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) {
                        return std::nullopt;
                    }
                    ++p;
                }
                // Two decimal numbers share a piece, high byte first: for "192.168" the piece
                // becomes 192, then 192 * 0x100 + 168 = 0xC0A8. The index therefore advances after
                // the second and fourth number.
                address[piece_index] =
                    static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece_index;
                }
            }
            if (numbers_seen != 4) {
                return std::nullopt;
            }
            break;
        }
        // A single trailing colon, as in "1:", is an error. "1::" passes because its second colon
        // is still unread and is taken by the compression branch on the next round.
        if (at(p) == ':' && !eof()) {
            ++p;
            if (eof()) {
                return std::nullopt;
            }
        } else if (!eof()) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<uint16_t>(value);
        ++piece_index;
    }
    // Moves the pieces written after "::" to the end, last one first, leaving zeros in the gap.
    // For "1::2", `compress` is 2 and `piece_index` 3, so one swap moves the 2 from index 2 to
    // index 7. Without "::", exactly eight pieces must have been read.
    if (compress) {
        size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    // Compress the first longest run of two or more zero pieces.
    std::optional<size_t> compress;
    // Starting at 1 keeps a lone zero piece from being compressed, and the strict comparison below
    // lets the earlier of two equal runs win: 2001:db8:0:0:1:0:0:1 becomes [2001:db8::1:0:0:1].
    size_t best_length = 1;
    for (size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < 8 && address[end] == 0) {
            ++end;
        }
        if (end - i > best_length) {
            best_length = end - i;
            compress = i;
        }
        i = end;
    }
    std::string out = "[";
    for (size_t i = 0; i < 8; ++i) {
        // The piece before the run has already written its own colon, so one more completes the
        // "::"; a run at the very start has to write both. The index then moves to the last zero
        // of the run and the loop's increment steps past it.
        if (compress && i == *compress) {
            out.append(i == 0 ? "::" : ":");
            i += best_length - 1;
            continue;
        }
        char buffer[8];
        // A 16-bit value has at most four hexadecimal digits, so the buffer is large enough and
        // the conversion cannot fail.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, address[i], 16);
        out.append(buffer, result.ptr);
        if (i != 7) {
            out.push_back(':');
        }
    }
    out.push_back(']');
    return out;
}

// --- IPv4 -------------------------------------------------------------------------------

constexpr uint64_t IPV4_NUMBER_CAP = uint64_t{1} << 33;  // anything above 2^32 fails anyway

// One dot-separated number: decimal, "0x" hexadecimal or "0" octal.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
    // An empty part, as between the dots of "1..2", is no number. A bare "0x" is one: no digits
    // remain after the prefix and the value stays 0.
    if (input.empty()) {
        return std::nullopt;
    }
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char c : input) {
        int digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = hex_value(c);
        } else if (radix == 10 && is_ascii_digit(c)) {
            digit = c - '0';
        } else if (radix == 8 && c >= '0' && c <= '7') {
            digit = c - '0';
        } else {
            return std::nullopt;
        }
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        // Holding the value at the cap prevents 64-bit overflow on long digit strings. Once there
        // it stays there, since each further digit multiplies it by at least 8, and the range
        // checks in `parse_ipv4` then refuse it.
        if (value > IPV4_NUMBER_CAP) {
            value = IPV4_NUMBER_CAP;
        }
    }
    return value;
}

// Whether the last label looks numeric, which makes the whole host an IPv4 address.
bool ends_in_a_number(std::string_view input) {
    // One trailing dot is ignored, so "1.2.3.4." still counts as an address.
    if (!input.empty() && input.back() == '.') {
        if (input.size() == 1) {
            return false;
        }
        input.remove_suffix(1);
    }
    const size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) {
            all_digits = all_digits && is_ascii_digit(c);
        }
        // Digits alone decide, even when they form no valid number: "a.09" counts as numeric
        // although 9 is no octal digit, so `parse_ipv4` refuses it and it never passes as a
        // domain. The call below adds hexadecimal labels such as "0x1f".
        if (all_digits) {
            return true;
        }
    }
    return parse_ipv4_number(last).has_value();
}

// Accepts one to four parts, where the last part fills all the bytes that the earlier ones leave.
// Each pass of the loop stores a number or returns, so `count` is at least 1 afterwards.
std::optional<uint32_t> parse_ipv4(std::string_view input) {
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
    }
    std::array<uint64_t, 4> numbers{};
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = input.find('.', start);
        const std::string_view part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == 4) {
            return std::nullopt;
        }
        const auto number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers[count++] = *number;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    // The limit depends on the number of parts: 2^32 for one, 2^24 for two, 2^16 for three and 2^8
    // for four. "127.1" gives 1 + (127 << 24) = 2130706433, which is 127.0.0.1.
    if (numbers[count - 1] >= (uint64_t{1} << (8 * (5 - count)))) {
        return std::nullopt;
    }
    uint64_t ipv4 = numbers[count - 1];
    for (size_t i = 0; i + 1 < count; ++i) {
        ipv4 += numbers[i] << (8 * (3 - i));
    }
    return static_cast<uint32_t>(ipv4);
}

std::string serialize_ipv4(uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(std::to_string((address >> shift) & 0xFF));
        if (shift != 0) {
            out.push_back('.');
        }
    }
    return out;
}

// --- Domains ----------------------------------------------------------------------------

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Opened on the first call and shared from then on; initialisation of a local static is
// thread-safe. If opening fails, the pointer stays null for later calls too, which
// `domain_to_ascii` tests for.
const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Browsers check bidi and joiners but neither hyphens, STD3 rules nor DNS lengths.
        uint32_t options = UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                           UIDNA_NONTRANSITIONAL_TO_UNICODE;
#ifndef BRIMLY_URL_SKIP_BIDI_CHECK_FOR_TESTING
        options |= UIDNA_CHECK_BIDI;
#endif
        return std::unique_ptr<UIDNA, IdnaCloser>(uidna_openUTS46(options, &status));
    }();
    return instance.get();
}

// Errors ICU reports that browsers ignore: hyphen placement and DNS length limits.
constexpr uint32_t IGNORED_IDNA_ERRORS =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool is_ascii(std::string_view domain) {
    return std::ranges::all_of(domain, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A Punycode label may not decode to a label that itself begins with "xn--" (unless hyphens
// are checked, which browsers leave off). ICU before 74 reports that only as the hyphen error
// ignored above, so it is checked here. Such a label's ASCII form begins "xn--xn--", since
// the decoded label's first four characters are then its first basic code points.
bool has_nested_ace_label(const UIDNA* idna, std::string_view ascii) {
    for (size_t start = 0; start <= ascii.size();) {
        // For the last label find() returns npos, which min() turns into the end of the string;
        // `start` then becomes size + 1 and the loop ends.
        const size_t end = std::min(ascii.find('.', start), ascii.size());
        const std::string_view label = ascii.substr(start, end - start);
        if (label.starts_with("xn--xn--")) {
            // Decoding yields no more code points than the label has characters, and a code point
            // takes at most four bytes in UTF-8.
            std::string decoded(label.size() * 4, '\0');
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = uidna_labelToUnicodeUTF8(
                idna, label.data(), static_cast<int32_t>(label.size()), decoded.data(),
                static_cast<int32_t>(decoded.size()), &info, &status);
            // A label that cannot be converted is treated like a nested one. The status comes
            // first because `length` is meaningful only after success.
            if (U_FAILURE(status) ||
                std::string_view(decoded.data(), static_cast<size_t>(length)).starts_with("xn--")) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// An ASCII domain is only lower-cased, whatever UTS #46 would say about its "xn--" labels:
// browsers load such hosts, so refusing them would make a check here disagree with the
// web view. Only a domain with other code points goes through ToASCII.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    if (is_ascii(domain)) {
        result.reserve(domain.size());
        for (char c : domain) {
            result.push_back(ascii_lower(c));
        }
    } else {
        const UIDNA* idna = uts46();
        if (idna == nullptr) {
            return std::nullopt;
        }
        // Only a first guess at the size. When it is too small, ICU reports the length it needs
        // and the loop runs again with that.
        result.resize(domain.size() * 4 + 64);
        while (true) {
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = uidna_nameToASCII_UTF8(
                idna, domain.data(), static_cast<int32_t>(domain.size()), result.data(),
                static_cast<int32_t>(result.size()), &info, &status);
            // Must come before the general failure test, since U_FAILURE is true for this status
            // as well.
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                result.resize(static_cast<size_t>(length));
                continue;
            }
            // ICU reports faults in the name itself through `info.errors` while the status still
            // shows success, so both have to be looked at.
            if (U_FAILURE(status) || (info.errors & ~IGNORED_IDNA_ERRORS) != 0) {
                return std::nullopt;
            }
            // Cuts off the unused rest of the buffer, whose NUL bytes would otherwise fail the
            // forbidden-byte check below.
            result.resize(static_cast<size_t>(length));
            break;
        }
        if (has_nested_ace_label(idna, result)) {
            return std::nullopt;
        }
    }
    // Mapping can remove everything, for instance from a name made only of soft hyphens, and the
    // empty-label error is among those ignored above.
    if (result.empty()) {
        return std::nullopt;
    }
    // Checks the result and not the input, because mapping can produce forbidden characters: the
    // fullwidth percent sign U+FF05 turns into '%'.
    for (char c : result) {
        if (is_forbidden_domain_byte(c)) {
            return std::nullopt;
        }
    }
    return result;
}

// No decoding, lower-casing or IPv4 detection happens here, so "1.2" stays text. An empty host is
// not refused, unlike in `domain_to_ascii`.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_byte(c)) {
            return std::nullopt;
        }
    }
    std::string out;
    append_percent_encoded(out, input, encode_set(EncodeSetName::C0Control));
    return out;
}

}  // namespace

// Brackets are looked at before `kind`, so both kinds of URL accept IPv6 hosts. What is inside
// them is not percent-decoded.
std::optional<std::string> parse_host(std::string_view input, HostKind kind) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::nullopt;
        }
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::nullopt;
        }
        return serialize_ipv6(*address);
    }
    if (kind == HostKind::Opaque) {
        return parse_opaque_host(input);
    }
    std::string decoded = percent_decode(input);
    if (!is_well_formed_utf8(decoded)) {
        decoded = to_well_formed_utf8(decoded);
    }
    auto ascii = domain_to_ascii(decoded);
    if (!ascii) {
        return std::nullopt;
    }
    if (ends_in_a_number(*ascii)) {
        const auto address = parse_ipv4(*ascii);
        if (!address) {
            return std::nullopt;
        }
        return serialize_ipv4(*address);
    }
    return ascii;
}

}  // namespace url::detail
