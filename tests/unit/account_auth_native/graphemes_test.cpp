#include "graphemes.hpp"

#include <gtest/gtest.h>

namespace account_auth_native {
namespace {

struct GraphemeCase {
    const char* text;
    std::size_t count;
};

TEST(GraphemesTest, CountsUserPerceivedCharacters) {
    const GraphemeCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},                                     // letter and combining accent
        {"\U0001F1E9\U0001F1EA", 1},                        // a flag: two regional indicators
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family joined with ZWJ
        {"\r\n", 1},
        {"\uD55C\uAE00", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_graphemes_up_to(c.text, 10), c.count) << c.text;
    }
}

TEST(GraphemesTest, StopsOnePastTheLimit) {
    EXPECT_EQ(count_graphemes_up_to(std::string(1000, 'a'), 256), 257u);
}

}  // namespace
}  // namespace account_auth_native
