/*
 * Builds the Content-Security-Policy for one page response. Nonce placeholders in the page are
 * replaced with fresh numbers, and those nonces, together with the matching hashes, are added to a
 * copy of the policy. The returned policy text and page belong together, because the nonces in one
 * must match those in the other. A failure to get a nonce ends the build with an error.
 */
#include "framework/csp.hpp"

#include <fmt/format.h>
#include <sys/random.h>

#include <cstring>
#include <vector>

namespace framework {

namespace {

// Compares whole space-separated entries, not substrings, so "blob:" is not found in "xblob:".
bool has_source(std::string_view sources, std::string_view wanted) {
    std::size_t start = 0;
    while (start <= sources.size()) {
        std::size_t end = sources.find(' ', start);
        if (end == std::string_view::npos)
            end = sources.size();
        if (sources.substr(start, end - start) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

void append_source(std::string& sources, std::string_view source) {
    if (!sources.empty())
        sources += ' ';
    sources += source;
}

// Replaces every placeholder in `body` with its own fresh nonce.
Result<std::vector<std::uint64_t>> replace_placeholders(std::string& body,
                                                        std::string_view placeholder,
                                                        const NonceSource& nonces) {
    std::vector<std::uint64_t> made;
    std::size_t at = body.find(placeholder);
    while (at != std::string::npos) {
        auto nonce = nonces();
        if (!nonce)
            return fail(std::move(nonce.error()));
        const std::string digits = fmt::format("{}", *nonce);
        body.replace(at, placeholder.size(), digits);
        made.push_back(*nonce);
        // The search resumes after the inserted digits, so text already written is not scanned
        // again.
        at = body.find(placeholder, at + digits.size());
    }
    return made;
}

void extend_directive(CspPolicy& policy,
                      const std::string& directive,
                      const std::vector<std::uint64_t>& nonces,
                      const std::vector<const CspHashEntry*>& hashes) {
    // Leaving early matters: the lookup below would create an empty directive, which the policy
    // would then send to the browser.
    if (nonces.empty() && hashes.empty())
        return;
    std::string& sources = policy.directives[directive];
    // Once a page has its own script-src or style-src, the browser no longer falls back to
    // default-src for it. Adding 'self' keeps the application's own files loadable: an absent
    // directive with nonce 42 becomes "'self' 'nonce-42'".
    if (!has_source(sources, "'self'"))
        append_source(sources, "'self'");
    for (std::uint64_t nonce : nonces)
        append_source(sources, fmt::format("'nonce-{}'", nonce));
    for (const CspHashEntry* hash : hashes)
        append_source(sources, hash->text);
}

}  // namespace

std::string CspPolicy::serialize() const {
    std::string out;
    for (const auto& [name, sources] : directives) {
        if (!out.empty())
            out += "; ";
        out += name;
        // A directive without sources is written as its bare name, with no trailing space.
        if (!sources.empty()) {
            out += ' ';
            out += sources;
        }
    }
    return out;
}

// Each call of the returned function draws eight new bytes from the system. They are copied in
// native byte order, which makes no difference for a random number.
NonceSource system_nonce_source() {
    return []() -> Result<std::uint64_t> {
        unsigned char bytes[8];
        if (getentropy(bytes, sizeof bytes) != 0)
            return fail("failed to get random bytes");
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
}

Result<CspResponse> build_response_csp(const CspPolicy& policy,
                                       std::span<const CspHashEntry> hashes,
                                       std::string page,
                                       const NonceSource& nonces) {
    CspPolicy copy = policy;
    // These pointers refer into the caller's span, so they must not outlive this call.
    std::vector<const CspHashEntry*> script_hashes;
    std::vector<const CspHashEntry*> style_hashes;
    for (const CspHashEntry& hash : hashes)
        (hash.kind == CspHashKind::script ? script_hashes : style_hashes).push_back(&hash);

    // Each placeholder gets its own nonce, so a page with two script placeholders adds two nonce
    // entries to script-src.
    auto script_nonces = replace_placeholders(page, SCRIPT_NONCE_PLACEHOLDER, nonces);
    if (!script_nonces)
        return fail(std::move(script_nonces.error()));
    extend_directive(copy, "script-src", *script_nonces, script_hashes);

    auto style_nonces = replace_placeholders(page, STYLE_NONCE_PLACEHOLDER, nonces);
    if (!style_nonces)
        return fail(std::move(style_nonces.error()));
    extend_directive(copy, "style-src", *style_nonces, style_hashes);

    return CspResponse{copy.serialize(), std::move(page)};
}

}  // namespace framework
