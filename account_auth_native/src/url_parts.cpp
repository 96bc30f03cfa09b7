/*
 * Reads addresses for the sign-in checks in two stages: a text with white space or control
 * characters is refused before the parser sees it, then each public function takes what it needs
 * from the parsed result. The path and the query items share one strict percent-decoder, and a
 * single bad escape makes the whole call answer nothing rather than a partial result. The scheme
 * is cut from the text itself, because a standard parser lowercases it.
 */
#include "url_parts.hpp"

#include <algorithm>

#include "url/url.hpp"
#include "util/utf8.hpp"

namespace account_auth_native {
namespace {

// The system's own address type takes no white space or control characters
// anywhere, where the standard parser would quietly strip them.
bool has_forbidden_characters(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative without the cast and
        // count as a control character.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Nothing when a "%" is not followed by two hex digits or the bytes are not UTF-8.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%4" the "%" is at 1 and 1 + 2 reaches the
        // size 3, so it is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked on the whole result, because one character may span several escapes: "%C3%A9" is
    // valid only as a pair.
    if (!util::is_valid_utf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<url::Url> parse_address(std::string_view text) {
    if (has_forbidden_characters(text)) {
        return std::nullopt;
    }
    return url::parse(text);
}

// Makes an empty part and an absent one read alike.
std::optional<std::string> non_empty(std::string text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<UrlParts> parse_url_parts(std::string_view text) {
    auto parsed = parse_address(text);
    if (!parsed) {
        return std::nullopt;
    }
    auto path = percent_decode(parsed->pathname());
    if (!path) {
        return std::nullopt;
    }
    return UrlParts{
        .scheme = std::string(text.substr(0, text.find(':'))),
        .host = non_empty(std::string(parsed->hostname())),
        .user = non_empty(std::string(parsed->username())),
        .password = non_empty(std::string(parsed->password())),
        .port = parsed->explicit_port(),
        .path = std::move(*path),
        .fragment = parsed->fragment(),
    };
}

std::optional<AuthorizationAddress> parse_authorization_address(std::string_view text) {
    auto parsed = parse_address(text);
    if (!parsed || text.substr(0, text.find(':')) != "https" || parsed->hostname().empty() ||
        !parsed->username().empty() || !parsed->password().empty()) {
        return std::nullopt;
    }
    return AuthorizationAddress{.href = std::string(parsed->href()),
                                .host = std::string(parsed->hostname())};
}

std::optional<std::vector<QueryItem>> parse_query_items(std::string_view text) {
    auto parsed = parse_address(text);
    if (!parsed || !parsed->query()) {
        return std::nullopt;
    }
    std::string_view query = *parsed->query();
    std::vector<QueryItem> items;
    std::size_t begin = 0;
    // Splits before decoding, so an escaped "%26" stays inside its item. A trailing "&" still
    // yields a last item, with an empty name and no value.
    while (true) {
        // Without a further "&" the end is clamped to the query's size, which also ends the loop:
        // "a=1&b" gives the ranges 0 to 3 and 4 to 5.
        std::size_t end = std::min(query.find('&', begin), query.size());
        std::string_view item = query.substr(begin, end - begin);
        std::size_t equals = item.find('=');
        // Only the first "=" splits, so "a=b=c" has the value "b=c"; without one, npos makes the
        // whole item the name.
        auto name = percent_decode(item.substr(0, equals));
        if (!name) {
            return std::nullopt;
        }
        QueryItem decoded{.name = std::move(*name), .value = std::nullopt};
        if (equals != std::string_view::npos) {
            auto value = percent_decode(item.substr(equals + 1));
            if (!value) {
                return std::nullopt;
            }
            decoded.value = std::move(*value);
        }
        items.push_back(std::move(decoded));
        if (end == query.size()) {
            break;
        }
        begin = end + 1;
    }
    return items;
}

}  // namespace account_auth_native
