/*
 * Checks how the arguments of the account_authenticate command are read from its JSON payload. A
 * helper wraps a payload in a complete command call, and account_auth_args turns that into the
 * operation, state and optional url, or into an error text that is compared word for word.
 */
#include "account_auth/account_auth_args.hpp"

#include <gtest/gtest.h>

namespace account_auth {
namespace {

using framework::Json;

// The payload is the one part that varies. The responder drops what it is given, since the parser
// hands back its result as a return value.
framework::CommandCall call_with(Json payload) {
    return framework::CommandCall{
        "account_authenticate",
        std::move(payload),
        "main",
        std::string("main"),
        "brimly://localhost",
        framework::AppHandle(nullptr),
        framework::Responder([](framework::ResponseKind, std::string) {})};
}

TEST(AccountAuthArgsTest, ReadsTheArguments) {
    // The extra member `x` must not make the parser refuse the call.
    auto args = account_auth_args(call_with(
        Json{{"operation", "web"}, {"state", "s"}, {"url", "https://a.example/"}, {"x", 1}}));
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(args->operation, "web");
    EXPECT_EQ(args->state, "s");
    EXPECT_EQ(args->url, "https://a.example/");

    // A url that is left out and a url of null both read as nullopt. The state is stricter: null
    // is refused in the cases below.
    for (const Json& payload : {Json{{"operation", "web"}, {"state", "s"}},
                                Json{{"operation", "web"}, {"state", "s"}, {"url", nullptr}}}) {
        auto without_url = account_auth_args(call_with(payload));
        ASSERT_TRUE(without_url);
        EXPECT_EQ(without_url->url, std::nullopt);
    }
}

struct ArgsErrorCase {
    Json payload;
    const char* error;
};

TEST(AccountAuthArgsTest, RefusesWithTheSharedArgumentError) {
    // One argument is wrong in each row. A missing key has its own wording, while a wrong type is
    // reported with the value found, so a state of 5 gives "integer `5`".
    const ArgsErrorCase cases[] = {
        {Json{{"state", "s"}},
         "invalid args `operation` for command `account_authenticate`: command "
         "account_authenticate missing required key operation"},
        {Json{{"operation", "web"}, {"state", 5}},
         "invalid args `state` for command `account_authenticate`: invalid type: integer `5`, "
         "expected a string"},
        {Json{{"operation", "web"}, {"state", nullptr}},
         "invalid args `state` for command `account_authenticate`: invalid type: null, expected "
         "a string"},
        {Json{{"operation", "web"}, {"state", "s"}, {"url", false}},
         "invalid args `url` for command `account_authenticate`: invalid type: boolean `false`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        auto args = account_auth_args(call_with(c.payload));
        ASSERT_FALSE(args) << c.payload.dump();
        EXPECT_EQ(args.error(), c.error);
    }
}

}  // namespace
}  // namespace account_auth
