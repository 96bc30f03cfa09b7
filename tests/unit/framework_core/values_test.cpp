/*
 * Checks two value types: Responder, which sends a single answer however many copies or calls are
 * made, and SemVer, which must give back the text it parsed and refuse malformed versions.
 */
#include <gtest/gtest.h>

#include "framework/command.hpp"
#include "framework/context.hpp"

namespace framework {
namespace {

TEST(Responder, AnswersOnce) {
    std::vector<std::pair<ResponseKind, std::string>> sent;
    {
        Responder responder(
            [&](ResponseKind kind, std::string json) { sent.emplace_back(kind, std::move(json)); });
        // The copy shares its answered state with the original, so after the copy rejects,
        // resolving the original sends nothing.
        Responder copy = responder;
        copy.reject("first \"quoted\"");
        responder.resolve(true);
        EXPECT_TRUE(responder.answered());
    }
    // Checked after the block, so an answer sent by a destructor would be counted as well.
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].first, ResponseKind::error);
    EXPECT_EQ(sent[0].second, "\"first \\\"quoted\\\"\"");
}

TEST(Responder, WrittenJsonGoesOutAsItIsAndOnlyOnce) {
    std::vector<std::pair<ResponseKind, std::string>> sent;
    const std::string written = R"({"rows":[1,2,3],"name":"caf\u00e9 \"x\""})";
    {
        Responder responder(
            [&](ResponseKind kind, std::string json) { sent.emplace_back(kind, std::move(json)); });
        responder.resolve_json(written);
        responder.resolve_json("[]");
        responder.reject("too late");
    }
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].first, ResponseKind::success);
    EXPECT_EQ(sent[0].second, written);
}

TEST(SemVer, ParsesAndFormats) {
    EXPECT_EQ(SemVer::parse("1.0.6")->to_string(), "1.0.6");
    EXPECT_EQ(SemVer::parse("1.2.3-beta.1+build.5")->to_string(), "1.2.3-beta.1+build.5");
    // In order: a missing part, a prefix, a leading zero, an empty pre-release, an empty middle
    // part, empty build data and empty text.
    for (const char* bad : {"1.0", "v1.0.6", "01.0.6", "1.0.6-", "1..6", "1.0.6+", ""})
        EXPECT_FALSE(SemVer::parse(bad)) << bad;
}

}  // namespace
}  // namespace framework
