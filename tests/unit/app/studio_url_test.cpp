/*
 * Fixes the rules for which addresses the studio window may load and where its page may go
 * afterwards. validated_url turns raw text into a parsed, normalised URL or one fixed error, and
 * studio_navigation_guard takes that URL and judges later targets by their origin. Most table rows
 * change one part of a good address, so a failing row points to the rule that moved.
 */
#include "studio/studio_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exactly 20 characters, including both permitted signs, so that substr(1) gives the 19 that are
// one too few.
const std::string TOKEN20 = "abcdefghijABCDEFGH-_";
const std::string BASE = "http://127.0.0.1:4100/";

struct AddressCase {
    std::string address;
    bool passes;
};

class StudioAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StudioAddress, FollowsEveryRule) {
    auto result = studio::validated_url(GetParam().address);
    EXPECT_EQ(result.has_value(), GetParam().passes) << GetParam().address;
    if (!result) {
        EXPECT_EQ(result.error(), "Invalid studio address");
    }
}

// Token lengths 20 and 256 pass while 19 and 257 fail, so both limits are inclusive. Length and
// alphabet apply after percent-decoding: %41 becomes A, turning 22 raw characters into 20. Port 80
// is the default for http and is dropped in parsing, so it fails like a missing port. A trailing &
// adds no parameter and passes, but a bare # is refused even with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Rules,
    StudioAddress,
    ::testing::Values(AddressCase{BASE + "?token=" + TOKEN20, true},
                      AddressCase{BASE + "?token=" + TOKEN20.substr(1), false},
                      AddressCase{BASE + "?token=" + std::string(256, 'a'), true},
                      AddressCase{BASE + "?token=" + std::string(257, 'a'), false},
                      AddressCase{BASE + "?token=" + TOKEN20 + ".", false},
                      AddressCase{BASE + "?token=" + TOKEN20 + "~", false},
                      AddressCase{BASE + "?token=" + TOKEN20 + "+", false},
                      AddressCase{BASE + "?token=%41" + TOKEN20.substr(1), true},
                      AddressCase{"http://127.0.0.1/?token=" + TOKEN20, false},
                      AddressCase{"http://127.0.0.1:80/?token=" + TOKEN20, false},
                      AddressCase{"http://localhost:4100/?token=" + TOKEN20, false},
                      AddressCase{"http://[::1]:4100/?token=" + TOKEN20, false},
                      AddressCase{"https://127.0.0.1:4100/?token=" + TOKEN20, false},
                      AddressCase{"HTTP://127.0.0.1:4100/?token=" + TOKEN20, true},
                      AddressCase{"http://127.0.0.1:4100/studio?token=" + TOKEN20, false},
                      AddressCase{"http://127.0.0.1:4100?token=" + TOKEN20, true},
                      AddressCase{BASE + "?token=" + TOKEN20 + "&x=1", false},
                      AddressCase{BASE + "?token=" + TOKEN20 + "&", true},
                      AddressCase{BASE + "?token=" + TOKEN20 + "#", false},
                      AddressCase{"http://u@127.0.0.1:4100/?token=" + TOKEN20, false},
                      AddressCase{"http://:p@127.0.0.1:4100/?token=" + TOKEN20, false},
                      AddressCase{BASE + "?tokens=" + TOKEN20, false},
                      AddressCase{BASE, false},
                      AddressCase{"not a url", false}));

TEST(StudioAddress, LoadsTheNormalisedForm) {
    auto result = studio::validated_url("HTTP://127.0.0.1:4100?token=" + TOKEN20);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->href(), "http://127.0.0.1:4100/?token=" + TOKEN20);
}

TEST(StudioNavigationGuard, StaysOnTheStudioOrigin) {
    auto studio = studio::validated_url(BASE + "?token=" + TOKEN20);
    ASSERT_TRUE(studio);
    struct Case {
        const char* target;
        bool allowed;
    };
    // Path and query are free and the token need not be repeated, but scheme, host and port must
    // match exactly. Other loopback names do not count as the same host, and targets without such
    // an origin, like about:blank or empty text, are refused.
    for (const Case& c :
         {Case{"http://127.0.0.1:4100/other/page?x=1", true}, Case{"http://127.0.0.1:4100/", true},
          Case{"http://127.0.0.1:4101/", false}, Case{"http://localhost:4100/", false},
          Case{"http://[::1]:4100/", false}, Case{"https://127.0.0.1:4100/", false},
          Case{"https://example.com/", false}, Case{"about:blank", false},
          Case{"data:text/html,hi", false}, Case{"", false}}) {
        // The local variable studio does not hide the namespace here, because lookup of a name
        // before :: ignores variables.
        EXPECT_EQ(studio::studio_navigation_guard(*studio, c.target), c.allowed) << c.target;
    }
}

}  // namespace
