/*
 * Decides whether a callback address answers this sign-in and takes the code from it. Location,
 * item names, state, error items and issuer are checked in turn, and a failure at any step yields
 * nothing, without telling which step it was. The caller supplies the `state` it sent and the
 * issuer derived from the authorization address.
 */
#include "callback_code.hpp"

#include <algorithm>
#include <set>

#include "constants.hpp"
#include "url_parts.hpp"

namespace account_auth_native {
namespace {

bool is_allowed_name(std::string_view name) {
    return std::ranges::find(ALLOWED_CALLBACK_ITEM_NAMES, name) !=
           ALLOWED_CALLBACK_ITEM_NAMES.end();
}

// The pointer refers into `items` and is good only while that vector is unchanged.
const QueryItem* find_item(const std::vector<QueryItem>& items, std::string_view name) {
    auto found = std::ranges::find(items, name, &QueryItem::name);
    return found == items.end() ? nullptr : &*found;
}

bool has_callback_location(const UrlParts& parts) {
    return parts.scheme == BUNDLE_IDENTIFIER && parts.host == CALLBACK_HOST &&
           parts.path == CALLBACK_PATH;
}

bool has_extra_parts(const UrlParts& parts) {
    return parts.user || parts.password || parts.port || parts.fragment;
}

// Only the names of an authorization response, each at most once.
bool has_only_known_unique_names(const std::vector<QueryItem>& items) {
    std::set<std::string_view> names;
    for (const auto& item : items) {
        if (!is_allowed_name(item.name)) {
            return false;
        }
        names.insert(item.name);
    }
    // The set drops repeats: `state`, `code`, `code` gives two names for three items, so the
    // address is refused.
    return names.size() == items.size();
}

}  // namespace

std::optional<std::string> callback_code(const std::optional<std::string>& address,
                                         std::string_view state,
                                         std::string_view expected_issuer) {
    if (!address) {
        return std::nullopt;
    }
    auto parts = parse_url_parts(*address);
    if (!parts || !has_callback_location(*parts) || has_extra_parts(*parts)) {
        return std::nullopt;
    }
    auto items = parse_query_items(*address);
    if (!items || !has_only_known_unique_names(*items)) {
        return std::nullopt;
    }
    const QueryItem* state_item = find_item(*items, "state");
    if (!state_item || state_item->value != state) {
        return std::nullopt;
    }
    if (find_item(*items, "error") || find_item(*items, "error_description")) {
        return std::nullopt;
    }
    // An absent `iss` is accepted; a present one must match exactly, and without a value it
    // matches nothing.
    if (const QueryItem* issuer = find_item(*items, "iss");
        issuer && issuer->value != expected_issuer) {
        return std::nullopt;
    }
    const QueryItem* code = find_item(*items, "code");
    // Length is in bytes: 8,192 pass, 8,193 do not.
    if (!code || !code->value || code->value->empty() ||
        code->value->size() > CALLBACK_CODE_LIMIT) {
        return std::nullopt;
    }
    return code->value;
}

}  // namespace account_auth_native
