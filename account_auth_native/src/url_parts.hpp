#pragma once

// Addresses as the sign-in checks read them: the parts of a parsed URL, and the
// query split into items the way URL components split it (which differs from
// form decoding: "+" stays "+", and an item without "=" has no value).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace account_auth_native {

struct UrlParts {
    std::string scheme;  // as written, case kept
    std::optional<std::string> host;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::uint16_t> port;
    std::string path;  // percent-decoded
    std::optional<std::string> fragment;
};

// Nothing when the text is not an address.
[[nodiscard]] std::optional<UrlParts> parse_url_parts(std::string_view text);

// An address a web sign-in may open: the scheme exactly "https" as written, a
// host, and neither a user nor a password.
struct AuthorizationAddress {
    std::string href;  // serialised, as a browser loads it
    std::string host;
};

// Nothing when the text is not such an address.
[[nodiscard]] std::optional<AuthorizationAddress> parse_authorization_address(
    std::string_view text);

struct QueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const QueryItem&) const = default;
};

// The address's query items, names and values percent-decoded; nothing when the
// text does not parse into components or has no query.
[[nodiscard]] std::optional<std::vector<QueryItem>> parse_query_items(std::string_view text);

}  // namespace account_auth_native
