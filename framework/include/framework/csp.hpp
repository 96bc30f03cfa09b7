#pragma once

// The content security policy of served pages and its per-response assembly.
//
// Thread safety: CspPolicy is a plain value; build_response_csp() works on its
// own copy, so any number of responses may be built at once.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/result.hpp"

namespace framework {

enum class CspHashKind : std::uint64_t { script = 0, style = 1 };

// One source for a policy's source list, e.g. "'sha256-<base64>'".
struct CspHashEntry {
    CspHashKind kind = CspHashKind::script;
    std::string text;

    friend bool operator==(const CspHashEntry&, const CspHashEntry&) = default;
};

// Markers a page may hold where a fresh nonce belongs.
inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "__BRIMLY_SCRIPTNONCE__";
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "__BRIMLY_STYLENONCE__";

inline constexpr std::string_view CSP_HEADER = "Content-Security-Policy";

// Directive name -> its sources, one text separated by single blanks.
struct CspPolicy {
    std::unordered_map<std::string, std::string> directives;

    void insert(std::string directive, std::string sources) {
        directives.insert_or_assign(std::move(directive), std::move(sources));
    }

    // "name sources; name sources" in the map's order.
    [[nodiscard]] std::string serialize() const;
};

// Eight random bytes read as one number; fails only when the system's random
// source does. Tests pass their own.
using NonceSource = std::function<Result<std::uint64_t>()>;
[[nodiscard]] NonceSource system_nonce_source();

struct CspResponse {
    std::string header_value;  // for the "Content-Security-Policy" header
    std::string body;          // the page with its placeholders replaced
};

// The policy of one HTML response: a copy of `policy`, every placeholder in
// `page` replaced by its own fresh nonce, and for script-src and style-src
// (when they gained a nonce or a hash) 'self', the nonces in page order and
// the hashes of that kind in the given order appended.
[[nodiscard]] Result<CspResponse> build_response_csp(const CspPolicy& policy,
                                                     std::span<const CspHashEntry> hashes,
                                                     std::string page,
                                                     const NonceSource& nonces);

}  // namespace framework
