#include "updates/release_validation.hpp"

#include <gtest/gtest.h>

namespace {

using updates::ReleasePageBase;
using updates::UpdateInfo;

const ReleasePageBase BASE{"brimly.example", "/releases"};
constexpr const char* UNVERIFIED = "The release information could not be verified.";

struct LinkCase {
    const char* url;
    const char* error;  // nullptr: the release is offered
};

class ReleaseLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(ReleaseLinkTest, OffersOnlyLinksUnderTheReleasePages) {
    const auto& c = GetParam();
    UpdateInfo info{"1.0.7", "Fixes.", c.url};
    auto result = updates::validate_release(info, "1.0.6", BASE);
    if (!c.error) {
        ASSERT_TRUE(result) << result.error();
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->url, c.url) << "the link is handed on exactly as received";
    } else {
        ASSERT_FALSE(result) << c.url;
        EXPECT_EQ(result.error(), c.error) << c.url;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ReleaseLinkTest,
    testing::Values(LinkCase{"https://brimly.example/releases/1.0.7", nullptr},
                    LinkCase{"https://www.brimly.example/releases/1.0.7", nullptr},
                    LinkCase{"HTTPS://BRIMLY.EXAMPLE/releases/1.0.7", nullptr},
                    LinkCase{"https://brimly.example/releases", nullptr},
                    LinkCase{"https://brimly.example/releasesnew", nullptr},
                    LinkCase{"https://brimly.example/releases/x?from=app#notes", nullptr},
                    LinkCase{"https://brimly.example:443/releases/1.0.7", nullptr},
                    LinkCase{"https://beta.brimly.example/releases/1.0.7", UNVERIFIED},
                    LinkCase{"https://brimly.example.evil.test/releases/1.0.7", UNVERIFIED},
                    LinkCase{"http://brimly.example/releases/1.0.7", UNVERIFIED},
                    LinkCase{"https://brimly.example/rel", UNVERIFIED},
                    LinkCase{"https://brimly.example/", UNVERIFIED},
                    LinkCase{"https://brimly.example/Releases/1.0.7", UNVERIFIED},
                    LinkCase{"https://brimly.example:8443/releases/1.0.7", UNVERIFIED},
                    LinkCase{"https://user@brimly.example/releases/1.0.7", UNVERIFIED},
                    LinkCase{"https://:secret@brimly.example/releases/1.0.7", UNVERIFIED},
                    LinkCase{"mailto:someone@brimly.example", UNVERIFIED},
                    LinkCase{"", "Invalid release link"},
                    LinkCase{"release notes here", "Invalid release link"},
                    LinkCase{"https://bad host/releases", "Invalid release link"}));

TEST(ReleaseValidation, OffersOnlyStrictlyNewerReleases) {
    UpdateInfo info{"1.0.7", "", "https://brimly.example/releases/1.0.7"};
    EXPECT_EQ(*updates::validate_release(info, "1.0.6", BASE), info);
    EXPECT_EQ(*updates::validate_release(info, "1.0.7", BASE), std::nullopt);
    EXPECT_EQ(*updates::validate_release(info, "1.0.8", BASE), std::nullopt);
    info.version = "1.10.0";
    EXPECT_EQ(*updates::validate_release(info, "1.9.9", BASE), info);
}

TEST(ReleaseValidation, BoundsNotesInBytesNotCharacters) {
    UpdateInfo info{"1.0.7", std::string(16000, 'n'), "https://brimly.example/releases/1.0.7"};
    EXPECT_TRUE(updates::validate_release(info, "1.0.6", BASE));
    info.notes.push_back('n');
    EXPECT_EQ(updates::validate_release(info, "1.0.6", BASE).error(), UNVERIFIED);

    info.notes.clear();
    for (int i = 0; i < 8001; ++i)
        info.notes += "\xc3\xa9";  // 8,001 characters, 16,002 bytes
    EXPECT_EQ(updates::validate_release(info, "1.0.6", BASE).error(), UNVERIFIED);
}

TEST(ReleaseValidation, ChecksTheLinkBeforeEitherVersion) {
    EXPECT_EQ(updates::validate_release({"bad", "", ""}, "1.0.6", BASE).error(),
              "Invalid release link");
    EXPECT_EQ(updates::validate_release({"1.0.7-rc", "", "https://brimly.example/releases"},
                                        "1.0.6", BASE)
                  .error(),
              "Invalid patch version");
    EXPECT_EQ(
        updates::validate_release({"1.0.7", "", "https://brimly.example/releases"}, "v1", BASE)
            .error(),
        "The release version is invalid.");
}

struct DocumentCase {
    const char* json;
    const char* error;  // nullptr: the release is offered
};

class ReleaseDocumentTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(ReleaseDocumentTest, ReadsObjectsAndThreeStringArrays) {
    const auto& c = GetParam();
    auto result = updates::parse(nlohmann::json::parse(c.json), "1.0.6", BASE);
    if (!c.error) {
        ASSERT_TRUE(result) << result.error();
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->version, "1.0.7");
    } else {
        ASSERT_FALSE(result) << c.json;
        EXPECT_EQ(result.error(), c.error);
    }
}

constexpr const char* UNAVAILABLE = "The release information is unavailable.";

INSTANTIATE_TEST_SUITE_P(
    Table,
    ReleaseDocumentTest,
    testing::Values(
        DocumentCase{R"({"version":"1.0.7","notes":"n","url":"https://brimly.example/releases/a"})",
                     nullptr},
        DocumentCase{
            R"({"channel":"stable","version":"1.0.7","notes":"","url":"https://brimly.example/releases"})",
            nullptr},
        DocumentCase{R"(["1.0.7","notes","https://brimly.example/releases/a"])", nullptr},
        DocumentCase{
            R"({"version":"9.9.9","version":"1.0.7","notes":"","url":"https://brimly.example/releases"})",
            nullptr},
        DocumentCase{R"({"version":"1.0.7","url":"https://brimly.example/releases"})", UNAVAILABLE},
        DocumentCase{R"({"version":107,"notes":"","url":"https://brimly.example/releases"})",
                     UNAVAILABLE},
        DocumentCase{R"(["1.0.7","https://brimly.example/releases"])", UNAVAILABLE},
        DocumentCase{R"(["1.0.7","n","https://brimly.example/releases","x"])", UNAVAILABLE},
        DocumentCase{R"(["1.0.7",null,"https://brimly.example/releases"])", UNAVAILABLE},
        DocumentCase{"5", UNAVAILABLE},
        DocumentCase{"null", UNAVAILABLE}));

}  // namespace
