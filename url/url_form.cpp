// application/x-www-form-urlencoded parsing, as used for query strings and form bodies.

#include <algorithm>

#include "url/url.hpp"
#include "url/url_internal.hpp"

namespace url {
namespace {

std::string decode_form_component(std::string_view raw) {
    std::string spaced(raw);
    // Plus signs become spaces before percent-decoding, so that an escaped plus survives:
    // "a+b%2Bc" gives "a b+c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    std::string decoded = detail::percent_decode(spaced);
    if (!detail::is_well_formed_utf8(decoded)) {
        return detail::to_well_formed_utf8(decoded);
    }
    return decoded;
}

}  // namespace

// Splits before decoding, so an escaped "%26" or "%3D" stays part of its name or value. Empty
// pieces are dropped: "a=1&&b" gives ("a", "1") and ("b", "").
std::vector<std::pair<std::string, std::string>> form_urlencoded_pairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (piece.empty()) {
            continue;
        }
        // The first "=" is the one that splits: "a=b=c" is name "a" with value "b=c", and "=x" has
        // an empty name.
        const size_t eq = piece.find('=');
        const std::string_view name = piece.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
        pairs.emplace_back(decode_form_component(name), decode_form_component(value));
    }
    return pairs;
}

}  // namespace url
