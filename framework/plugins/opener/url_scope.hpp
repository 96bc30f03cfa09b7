#pragma once

// Which addresses the opener may hand to the desktop: the opener's scope
// entries are {"url": "<glob>"} objects matched against the whole address,
// with its scheme in lower case. Denials win over allowances.
//
// Thread safety: pure functions; safe on any thread.

#include <optional>
#include <string>
#include <string_view>

#include "framework/acl.hpp"

namespace framework::plugins {

// The scheme of `url` in lower case (letter, then letters, digits, "+", "-"
// or "."; then ":"), or nothing when the address has none.
[[nodiscard]] std::optional<std::string> url_scheme(std::string_view url);

// Whether `url` matches an allowed {"url": ...} entry of `scope` and no
// denied one. An address with white space or control characters, or with no
// scheme, never matches. A missing scope allows nothing.
[[nodiscard]] bool url_in_scope(const ScopeValue* scope, std::string_view url);

// Whether `path` matches an allowed {"path": ...} entry and no denied one.
[[nodiscard]] bool path_in_scope(const ScopeValue* scope, std::string_view path);

// "Not allowed to open url {url}"
[[nodiscard]] std::string url_refusal_text(std::string_view url);
// "Not allowed to open path {path}"
[[nodiscard]] std::string path_refusal_text(std::string_view path);

}  // namespace framework::plugins
