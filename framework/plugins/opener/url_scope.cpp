/*
 * Decides whether an address or a path may be opened, by matching it against the glob entries of a
 * scope. An address is first refused if it holds blanks or control characters or has no scheme,
 * then its scheme is lowered and the result goes to in_scope; a path goes there as it is. Nothing
 * is cached: the patterns are built again for each question.
 */
#include "plugins/opener/url_scope.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace framework::plugins {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char to_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool has_space_or_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // The cast matters where char is signed: byte 0xC3 of a UTF-8 letter would be -61, pass
        // the <= 0x20 test and count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// Whether `text` matches one of the entries' `key` patterns.
bool matches_any(const std::vector<Json>& entries, std::string_view key, std::string_view text) {
    for (const Json& entry : entries) {
        if (!entry.is_object())
            continue;
        // Address and path entries can share one list: an entry without `key` is passed over, so
        // {"path": ...} has no say about a url.
        auto found = entry.find(key);
        if (found == entry.end() || !found->is_string())
            continue;
        auto pattern = GlobPattern::create(found->get<std::string>());
        if (pattern && pattern->matches(text))
            return true;
    }
    return false;
}

bool in_scope(const ScopeValue* scope, std::string_view key, std::string_view text) {
    if (scope == nullptr)
        return false;
    // An empty allow list refuses everything, because matches_any finds nothing in it.
    return matches_any(scope->allow, key, text) && !matches_any(scope->deny, key, text);
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0]))
        return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!is_scheme_char(c))
            return std::nullopt;
        scheme.push_back(to_lower(c));
    }
    return scheme;
}

bool url_in_scope(const ScopeValue* scope, std::string_view url) {
    if (has_space_or_control(url))
        return false;
    auto scheme = url_scheme(url);
    if (!scheme)
        return false;
    // Schemes are case-insensitive; the patterns are written in lower case.
    std::string normalised = *scheme;
    normalised.append(url.substr(scheme->size()));
    return in_scope(scope, "url", normalised);
}

bool path_in_scope(const ScopeValue* scope, std::string_view path) {
    return in_scope(scope, "path", path);
}

std::string url_refusal_text(std::string_view url) {
    return fmt::format("Not allowed to open url {}", url);
}

std::string path_refusal_text(std::string_view path) {
    return fmt::format("Not allowed to open path {}", path);
}

}  // namespace framework::plugins
