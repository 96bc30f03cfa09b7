#include "updates/release_version.hpp"

#include <gtest/gtest.h>

namespace {

using updates::parse_release_version;
using updates::ReleaseVersion;

struct VersionCase {
    const char* text;
    std::optional<ReleaseVersion> version;
    const char* error;
};

class ReleaseVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(ReleaseVersionTest, ParsesOrNamesTheFirstBadPart) {
    const auto& c = GetParam();
    auto result = parse_release_version(c.text);
    if (c.version) {
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, *c.version);
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ReleaseVersionTest,
    testing::Values(VersionCase{"1.0.7", ReleaseVersion{1, 0, 7}, nullptr},
                    VersionCase{"+1.0.7", ReleaseVersion{1, 0, 7}, nullptr},
                    VersionCase{"01.002.0003", ReleaseVersion{1, 2, 3}, nullptr},
                    VersionCase{"1.0.4294967295", ReleaseVersion{1, 0, 4294967295u}, nullptr},
                    VersionCase{"1.2", std::nullopt, "The release version is invalid."},
                    VersionCase{"1.2.3.4", std::nullopt, "The release version is invalid."},
                    VersionCase{"", std::nullopt, "The release version is invalid."},
                    VersionCase{"1..2.3", std::nullopt, "The release version is invalid."},
                    VersionCase{"1.2.3-beta", std::nullopt, "Invalid patch version"},
                    VersionCase{"v1.0.7", std::nullopt, "Invalid major version"},
                    VersionCase{"1.0.4294967296", std::nullopt, "Invalid patch version"},
                    VersionCase{"1. 2.3", std::nullopt, "Invalid minor version"},
                    VersionCase{"1.++2.3", std::nullopt, "Invalid minor version"},
                    VersionCase{"1.-2.3", std::nullopt, "Invalid minor version"},
                    VersionCase{"+.1.2", std::nullopt, "Invalid major version"},
                    VersionCase{"x.y.z", std::nullopt, "Invalid major version"}));

TEST(ReleaseVersionOrder, ComparesNumericallyPartByPart) {
    EXPECT_GT(*parse_release_version("1.10.0"), *parse_release_version("1.9.9"));
    EXPECT_GT(*parse_release_version("2.0.0"), *parse_release_version("1.99.99"));
    EXPECT_EQ(*parse_release_version("1.0.6"), *parse_release_version("+1.00.6"));
}

}  // namespace
