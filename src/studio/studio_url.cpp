/*
 * Accepts a studio address only in one fixed shape and derives the window's navigation guard from
 * it. validated_url tests the parsed parts, not the raw text, and its result can go to
 * navigation_handler_for, which keeps the address inside the handler it returns.
 */
#include "studio/studio_url.hpp"

#include <algorithm>

namespace studio {
namespace {

bool is_token_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool token_passes(const url::Url& address) {
    if (!address.query())
        return false;
    const auto pairs = url::form_urlencoded_pairs(*address.query());
    // A second parameter of any name is refused, even a repeated token. Length and characters are
    // tested on the decoded value: 20 and 256 bytes pass, 19 and 257 do not.
    if (pairs.size() != 1 || pairs.front().first != "token")
        return false;
    const std::string& token = pairs.front().second;
    return token.size() >= TOKEN_MIN_BYTES && token.size() <= TOKEN_MAX_BYTES &&
           std::ranges::all_of(token, is_token_byte);
}

}  // namespace

framework::Result<url::Url> validated_url(std::string_view text) {
    auto address = url::parse(text);
    if (!address)
        return framework::fail(INVALID_STUDIO_ADDRESS);
    // The path must be exactly the root, and a user name, password or fragment rules the address
    // out.
    const bool passes = address->scheme() == "http" && address->hostname() == "127.0.0.1" &&
                        address->explicit_port().has_value() && address->pathname() == "/" &&
                        address->username().empty() && address->password().empty() &&
                        !address->has_fragment() && token_passes(*address);
    if (!passes)
        return framework::fail(INVALID_STUDIO_ADDRESS);
    return std::move(*address);
}

// Path and query are not compared, so the page may move freely within its origin; a target that
// does not parse is refused.
bool studio_navigation_guard(const url::Url& studio, std::string_view target) {
    auto parsed = url::parse(target);
    return parsed && studio.same_origin(*parsed);
}

framework::NavigationHandler navigation_handler_for(url::Url studio) {
    return [studio = std::move(studio)](const std::string& target) {
        return studio_navigation_guard(studio, target);
    };
}

}  // namespace studio
