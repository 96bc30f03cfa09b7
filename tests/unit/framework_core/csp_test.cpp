/*
 * Checks how build_response_csp turns a policy, a list of hashes and a page body into a header
 * value and a rewritten body. The tests feed it nonces from a predictable counter where the values
 * matter, and parse_header splits the header by directive so that comparisons don't depend on
 * directive order. Other tests cover a nonce source that fails, the serialised text of a policy
 * and the lengths of the placeholders.
 */
#include "framework/csp.hpp"

#include <gtest/gtest.h>

#include <map>

namespace framework {
namespace {

// Directive -> sources, read back from a serialised header.
std::map<std::string, std::string> parse_header(const std::string& header) {
    // Splits at "; " and then at the first blank of the piece: "a x y; b" gives a -> "x y" and b
    // -> "". A directive that came twice would keep its last sources, because the map entry is
    // overwritten.
    std::map<std::string, std::string> directives;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find("; ", start);
        // The last directive has no separator after it. Its end becomes the header size, and start
        // then lands past the end, which stops the loop.
        if (end == std::string::npos)
            end = header.size();
        const std::string directive = header.substr(start, end - start);
        const std::size_t blank = directive.find(' ');
        directives[directive.substr(0, blank)] =
            blank == std::string::npos ? "" : directive.substr(blank + 1);
        start = end + 2;
    }
    return directives;
}

NonceSource counting_nonces(std::uint64_t first) {
    // The counter lives inside the lambda, which must be mutable to advance it. A first value of 7
    // gives 7, then 8, then 9, so tests can write the expected nonces out in full.
    return [next = first]() mutable -> Result<std::uint64_t> { return next++; };
}

CspPolicy base_policy() {
    CspPolicy policy;
    policy.insert("default-src", "'self'");
    policy.insert("script-src", "'self'");
    policy.insert("style-src", "'self' 'unsafe-inline'");
    policy.insert("object-src", "'none'");
    return policy;
}

// The style hash sits between the two script hashes, so the tests show both that hashes are sorted
// out by kind and that script hashes keep their order.
const std::vector<CspHashEntry> HASHES = {
    {CspHashKind::script, "'sha256-AAA='"},
    {CspHashKind::style, "'sha256-STYLE='"},
    {CspHashKind::script, "'sha256-BBB='"},
};

TEST(ResponseCsp, AppendsHashesByKindInOrder) {
    // With no placeholder in the body no nonce is due. A stray 'nonce-7' would break the exact
    // comparisons below.
    auto response =
        build_response_csp(base_policy(), HASHES, "<p>no placeholder</p>", counting_nonces(7));
    ASSERT_TRUE(response);
    const auto directives = parse_header(response->header_value);
    // Both kinds of hash go into directives the policy already has, so the count stays at the four
    // from base_policy.
    EXPECT_EQ(directives.size(), 4U);
    EXPECT_EQ(directives.at("script-src"), "'self' 'sha256-AAA=' 'sha256-BBB='");
    EXPECT_EQ(directives.at("style-src"), "'self' 'unsafe-inline' 'sha256-STYLE='");
    EXPECT_EQ(directives.at("default-src"), "'self'");
    EXPECT_EQ(directives.at("object-src"), "'none'");
    EXPECT_EQ(response->body, "<p>no placeholder</p>");
}

TEST(ResponseCsp, EachPlaceholderGetsItsOwnNonceBeforeTheHashes) {
    // The style placeholder stands between two script placeholders, so page order and numbering
    // order differ. Scripts are numbered first and take 41 and 42, then the style takes 43,
    // although it comes second in the body.
    const std::string page = std::string("<script nonce=\"") +
                             std::string(SCRIPT_NONCE_PLACEHOLDER) + "\"></script><style nonce=\"" +
                             std::string(STYLE_NONCE_PLACEHOLDER) + "\"></style><script nonce=\"" +
                             std::string(SCRIPT_NONCE_PLACEHOLDER) + "\"></script>";
    auto response = build_response_csp(base_policy(), HASHES, page, counting_nonces(41));
    ASSERT_TRUE(response);
    const auto directives = parse_header(response->header_value);
    EXPECT_EQ(directives.at("script-src"),
              "'self' 'nonce-41' 'nonce-42' 'sha256-AAA=' 'sha256-BBB='");
    EXPECT_EQ(directives.at("style-src"), "'self' 'unsafe-inline' 'nonce-43' 'sha256-STYLE='");
    EXPECT_EQ(response->body,
              "<script nonce=\"41\"></script><style nonce=\"43\"></style><script "
              "nonce=\"42\"></script>");
}

TEST(ResponseCsp, SystemNoncesDiffer) {
    const std::string page =
        std::string(SCRIPT_NONCE_PLACEHOLDER) + " " + std::string(SCRIPT_NONCE_PLACEHOLDER);
    auto response = build_response_csp(base_policy(), {}, page, system_nonce_source());
    ASSERT_TRUE(response);
    // The page is two placeholders with one blank between them, so once they are replaced the
    // blank separates the two nonces.
    const std::size_t blank = response->body.find(' ');
    const std::string first = response->body.substr(0, blank);
    const std::string second = response->body.substr(blank + 1);
    EXPECT_NE(first, second);
    // System nonces can't be known beforehand, so the expected header is built from the values
    // found in the body. This also shows that header and body carry the same nonces in the same
    // order.
    const std::string sources = parse_header(response->header_value).at("script-src");
    EXPECT_EQ(sources, "'self' 'nonce-" + first + "' 'nonce-" + second + "'");
}

TEST(ResponseCsp, MissingDirectiveIsAddedWithSelf) {
    CspPolicy policy;
    // The 'none' of default-src must not be carried into the added directives: they start from
    // 'self' and then take their hashes.
    policy.insert("default-src", "'none'");
    auto response = build_response_csp(policy, HASHES, "", counting_nonces(1));
    ASSERT_TRUE(response);
    const auto directives = parse_header(response->header_value);
    EXPECT_EQ(directives.at("script-src"), "'self' 'sha256-AAA=' 'sha256-BBB='");
    EXPECT_EQ(directives.at("style-src"), "'self' 'sha256-STYLE='");
}

TEST(ResponseCsp, NothingToAddLeavesPolicyUnchanged) {
    CspPolicy policy;
    policy.insert("script-src", "https://cdn.example");
    // With no hashes and no placeholder, script-src gets no 'self' and style-src is not added. The
    // whole header is compared, so an extra directive would show.
    auto response = build_response_csp(policy, {}, "page", counting_nonces(1));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->header_value, "script-src https://cdn.example");
}

TEST(ResponseCsp, SelfIsNotDuplicated) {
    CspPolicy policy;
    // 'self' comes second here, so a check that looked at the first source alone would add it
    // again.
    policy.insert("script-src", "'unsafe-eval' 'self'");
    auto response = build_response_csp(policy, HASHES, "", counting_nonces(1));
    ASSERT_TRUE(response);
    EXPECT_EQ(parse_header(response->header_value).at("script-src"),
              "'unsafe-eval' 'self' 'sha256-AAA=' 'sha256-BBB='");
}

TEST(ResponseCsp, RandomFailureIsAnError) {
    // The body below holds a placeholder, which is what makes the builder ask for a nonce. The
    // source's error text must come back unchanged.
    NonceSource broken = []() -> Result<std::uint64_t> {
        return fail("failed to get random bytes");
    };
    auto response =
        build_response_csp(base_policy(), {}, std::string(SCRIPT_NONCE_PLACEHOLDER), broken);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "failed to get random bytes");
}

TEST(CspPolicy, SerialisesDirectivesJoinedBySemicolons) {
    CspPolicy policy;
    policy.insert("img-src", "'self' data: blob:");
    EXPECT_EQ(policy.serialize(), "img-src 'self' data: blob:");
    policy.insert("base-uri", "'none'");
    const std::string header = policy.serialize();
    // Both orders are accepted, so the test doesn't tie the policy to a storage order. The
    // separator stands between directives and not after the last.
    EXPECT_TRUE(header == "img-src 'self' data: blob:; base-uri 'none'" ||
                header == "base-uri 'none'; img-src 'self' data: blob:")
        << header;
}

TEST(Placeholders, HaveTheirFixedLengths) {
    EXPECT_EQ(SCRIPT_NONCE_PLACEHOLDER.size(), 22U);
    EXPECT_EQ(STYLE_NONCE_PLACEHOLDER.size(), 21U);
}

}  // namespace
}  // namespace framework
