/*
 * Table-driven checks of callback_code, which takes an optional callback address plus the expected
 * state and issuer, and yields the decoded code or nullopt. Rows of the Accepted and Refused
 * tables all go through one parameterized test with a single comparison, so a new rule needs only
 * a new row. Two further tests call the URL helpers directly and pin how a query splits into items
 * and which URL parts are kept as written, decoded or lowered.
 */
#include "callback_code.hpp"

#include <gtest/gtest.h>

#include "url_parts.hpp"

namespace account_auth_native {
namespace {

// The rows spell this value out in their queries as state=s1, so changing it here alone turns
// accepted rows into refused ones.
constexpr const char* STATE = "s1";
// The trailing slash is part of the value: the accepted rows carry it too, once percent-encoded as
// %2F and once plain.
constexpr const char* ISSUER = "https://id.example.com/";
// Has no query or fragment of its own, so a row can append either, or a longer path, and differ
// from a good address in just that part.
const std::string BASE = "com.lumora.brimly.tessaro://auth/callback";

// The name becomes the last part of the gtest test name, so it must be unique within its table and
// hold only letters, digits and underscores.
struct CallbackCase {
    const char* name;
    // Optional so that a row can pass no address at all, which is a different input from an empty
    // string.
    std::optional<std::string> address;
    // nullopt stands for a refusal. An optional holding an empty string would not compare equal to
    // it, so a refusal cannot pass as an empty code.
    std::optional<std::string> code;
};

class CallbackCodeTest : public ::testing::TestWithParam<CallbackCase> {};

// Comparing the optionals covers both tables: they are equal when both are empty or when both hold
// the same text, so a refused row fails as soon as any code comes back.
TEST_P(CallbackCodeTest, ChecksTheAddress) {
    EXPECT_EQ(callback_code(GetParam().address, STATE, ISSUER), GetParam().code);
}

// Sits exactly on the length limit: 8192 characters are accepted, and the CodeTooLong row appends
// one more "c" to reach 8193, which is refused.
const std::string LONGEST_CODE(8'192, 'c');

// Item order is free and iss may be left out, but a given iss has to match after decoding. The
// code comes back decoded, a%2Fb%20c as "a/b c", while a plus sign is not turned into a space. The
// path is compared decoded as well: %62 is "b", so call%62ack equals callback.
INSTANTIATE_TEST_SUITE_P(
    Accepted,
    CallbackCodeTest,
    ::testing::Values(
        CallbackCase{"StateAndCode", BASE + "?state=s1&code=abc", "abc"},
        CallbackCase{"CodeFirst", BASE + "?code=abc&state=s1", "abc"},
        CallbackCase{"IssuerEncoded",
                     BASE + "?state=s1&code=abc&iss=https%3A%2F%2Fid.example.com%2F", "abc"},
        CallbackCase{"IssuerPlain", BASE + "?state=s1&code=abc&iss=https://id.example.com/", "abc"},
        CallbackCase{"CodeDecoded", BASE + "?state=s1&code=a%2Fb%20c", "a/b c"},
        CallbackCase{"PlusStaysPlus", BASE + "?state=s1&code=a+b", "a+b"},
        CallbackCase{"PathDecoded", "com.lumora.brimly.tessaro://auth/call%62ack?state=s1&code=abc",
                     "abc"},
        CallbackCase{"LongestCode", BASE + "?state=s1&code=" + LONGEST_CODE, LONGEST_CODE}),
    [](const auto& info) { return info.param.name; });

// Most rows spoil one detail of an otherwise good address, so a failure points at one rule.
// Comparison is by case throughout, a repeated item is refused even when both values agree, and a
// bare "#" counts as a fragment. %zz is no valid escape, whereas %FF decodes to a byte that cannot
// occur in UTF-8, so the two rows exercise different steps.
INSTANTIATE_TEST_SUITE_P(
    Refused,
    CallbackCodeTest,
    ::testing::Values(
        CallbackCase{"NoAddress", std::nullopt, std::nullopt},
        CallbackCase{"NotAnAddress", "not an address", std::nullopt},
        CallbackCase{"OtherScheme", "com.lumora.brimly.other://auth/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"SchemeInCapitals",
                     "COM.LUMORA.BRIMLY.TESSARO://auth/callback?state=s1&code=abc", std::nullopt},
        CallbackCase{"HttpsScheme", "https://auth/callback?state=s1&code=abc", std::nullopt},
        CallbackCase{"HostInCapitals",
                     "com.lumora.brimly.tessaro://Auth/callback?state=s1&code=abc", std::nullopt},
        CallbackCase{"OtherHost", "com.lumora.brimly.tessaro://auth2/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"NoHost", "com.lumora.brimly.tessaro:/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"PathContinues", BASE + "/more?state=s1&code=abc", std::nullopt},
        CallbackCase{"PathWithSlash", BASE + "/?state=s1&code=abc", std::nullopt},
        CallbackCase{"PathInCapitals",
                     "com.lumora.brimly.tessaro://auth/Callback?state=s1&code=abc", std::nullopt},
        CallbackCase{"Port", "com.lumora.brimly.tessaro://auth:443/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"User", "com.lumora.brimly.tessaro://u@auth/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"Password", "com.lumora.brimly.tessaro://:p@auth/callback?state=s1&code=abc",
                     std::nullopt},
        CallbackCase{"Fragment", BASE + "?state=s1&code=abc#x", std::nullopt},
        CallbackCase{"EmptyFragment", BASE + "?state=s1&code=abc#", std::nullopt},
        CallbackCase{"NoQuery", BASE, std::nullopt},
        CallbackCase{"EmptyQuery", BASE + "?", std::nullopt},
        CallbackCase{"ErrorUri", BASE + "?state=s1&code=abc&error_uri=https://x/", std::nullopt},
        CallbackCase{"UnknownName", BASE + "?state=s1&code=abc&scope=openid", std::nullopt},
        CallbackCase{"NameInCapitals", BASE + "?State=s1&code=abc", std::nullopt},
        CallbackCase{"StateTwice", BASE + "?state=s1&state=s1&code=abc", std::nullopt},
        CallbackCase{"CodeTwice", BASE + "?state=s1&code=abc&code=abc", std::nullopt},
        CallbackCase{"ErrorItem", BASE + "?state=s1&code=abc&error=access_denied", std::nullopt},
        CallbackCase{"EmptyErrorDescription",
                     BASE + "?state=s1&code=abc&error_description=", std::nullopt},
        CallbackCase{"NoState", BASE + "?code=abc", std::nullopt},
        CallbackCase{"StateWithoutValue", BASE + "?state&code=abc", std::nullopt},
        CallbackCase{"OtherState", BASE + "?state=s2&code=abc", std::nullopt},
        CallbackCase{"StateDiffersInCase", BASE + "?state=S1&code=abc", std::nullopt},
        CallbackCase{"OtherIssuer", BASE + "?state=s1&code=abc&iss=https://evil.example/",
                     std::nullopt},
        CallbackCase{"IssuerWithoutValue", BASE + "?state=s1&code=abc&iss", std::nullopt},
        CallbackCase{"IssuerWithPort", BASE + "?state=s1&code=abc&iss=https://id.example.com:8443/",
                     std::nullopt},
        CallbackCase{"NoCode", BASE + "?state=s1", std::nullopt},
        CallbackCase{"EmptyCode", BASE + "?state=s1&code=", std::nullopt},
        CallbackCase{"CodeWithoutValue", BASE + "?state=s1&code", std::nullopt},
        CallbackCase{"CodeTooLong", BASE + "?state=s1&code=" + LONGEST_CODE + "c", std::nullopt},
        CallbackCase{"BadPercentEscape", BASE + "?state=s1&code=%zz", std::nullopt},
        CallbackCase{"DecodesToInvalidUtf8", BASE + "?state=s1&code=%FF", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Only the first "=" separates, so a=1=2 gives the value "1=2". An item without "=" has no value,
// one ending in "=" has an empty value, and %41+ decodes to "A+".
TEST(QueryItemsTest, SplitsAtAmpersandAndTheFirstEquals) {
    auto items = parse_query_items("x://h/p?a=1=2&b&=v&c=&d=%41+");
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<QueryItem>{
                          {"a", "1=2"}, {"b", std::nullopt}, {"", "v"}, {"c", ""}, {"d", "A+"}}));
    // A URL without "?" yields no list at all rather than an empty one.
    EXPECT_FALSE(parse_query_items("x://h/p"));
}

// Only the host is lowered; scheme and user keep their capitals, which lets a caller compare the
// scheme exactly. The path arrives decoded, with %20 as a space.
TEST(UrlPartsTest, KeepsTheSchemeAsWritten) {
    auto parts = parse_url_parts("HTTPS://User:pw@Id.Example.com:8443/a%20b#f");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "HTTPS");
    EXPECT_EQ(parts->host, "id.example.com");
    EXPECT_EQ(parts->user, "User");
    EXPECT_EQ(parts->password, "pw");
    EXPECT_EQ(parts->port, 8443);
    EXPECT_EQ(parts->path, "/a b");
    EXPECT_EQ(parts->fragment, "f");
    // Surrounding whitespace makes the parse fail; it is not trimmed away.
    EXPECT_FALSE(parse_url_parts(" https://a.example/"));
    EXPECT_FALSE(parse_url_parts("https://a.example/\n"));
}

}  // namespace
}  // namespace account_auth_native
