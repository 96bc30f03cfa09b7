/*
 * Checks UTF-8 validation, lossy decoding and white space handling, with inputs written as raw
 * bytes so that malformed sequences can be expressed.
 */
#include "util/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, Validity) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF0\x9F\x98", false},      // truncated
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\xff", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(util::is_valid_utf8(text), valid) << text;
    }
}

TEST(Utf8, LossyReplacesEachMaximalSubpart) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(util::utf8_lossy("ok"), "ok");
    EXPECT_EQ(util::utf8_lossy("\xF0\x9F\x98"
                               "a"),
              fffd + "a");
    // After E0 the next byte must be A0 to BF, so 80 cannot continue it and each byte gets its own
    // mark. F0 9F 98 above is a correct beginning cut short, so its three bytes share one.
    EXPECT_EQ(util::utf8_lossy("\xE0\x80"), fffd + fffd);
    EXPECT_EQ(util::utf8_lossy("a\xff\xfe"
                               "b"),
              "a" + fffd + fffd + "b");
}

TEST(Utf8, UnicodeWhiteSpace) {
    // The no-break space and the em space are trimmed as whole characters, while the space inside
    // stays.
    EXPECT_EQ(util::trim_unicode_whitespace(" \t\xC2\xA0x y\xE2\x80\x83\r\n"), "x y");
    EXPECT_EQ(util::trim_unicode_whitespace_end("  x \xE3\x80\x80"), "  x");
    EXPECT_EQ(util::trim_unicode_whitespace("\xE2\x80\x8B"),
              "\xE2\x80\x8B");  // ZWSP is not white space
    EXPECT_TRUE(
        util::contains_unicode_whitespace("a\xE2\x80\xA8"
                                          "b"));
    EXPECT_FALSE(util::contains_unicode_whitespace("a_b"));
}

}  // namespace
