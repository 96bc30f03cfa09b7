/*
 * Tests account_authenticate alone, with a fake in place of the native entry. Arguments that pass
 * the command's checks reach the fake as one compact JSON text; the fake then decides whether,
 * when and from which thread to reply. The command blocks until a reply, a dropped sender or the
 * deadline, and returns a JSON object or an error code. The fake's state is static because the
 * entry is a plain function pointer, so the fixture resets it before each test.
 */
#include "account_auth/account_authenticate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "account_auth/reply_channel.hpp"

namespace account_auth {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using ReplyFn = void (*)(void*, const char*);

// A stand-in for the native entry: records each request and does what the test says.
struct FakeEntry {
    // An empty list after a call proves that the command refused the arguments by itself.
    static inline std::vector<std::string> requests;
    static inline std::function<void(void*, ReplyFn)> behaviour;

    // The context is opaque here and has to go back unchanged with the reply, since it ties the
    // answer to the waiting call.
    static void entry(const char* request, void* context, ReplyFn reply) {
        requests.emplace_back(request);
        behaviour(context, reply);
    }
    // The lambda keeps the pointer, not a copy of the text, so the text must outlive the call.
    // Null is allowed and stands for a module that replies without text.
    static void replies_at_once(const char* text) {
        behaviour = [text](void* context, ReplyFn reply) { reply(context, text); };
    }
};

class AccountAuthenticateTest : public ::testing::Test {
  protected:
    // The behaviour is replaced as well as the list, because an earlier test may have left a
    // lambda that refers to its own dead locals.
    void SetUp() override {
        FakeEntry::requests.clear();
        FakeEntry::replies_at_once(R"({"ok":true,"code":"the-code"})");
    }
    // A reply given at once ends the wait early, so the five seconds are spent just when something
    // goes wrong. Tests about the deadline pass their own wait.
    static std::expected<Json, std::string> call(AccountAuthArgs args,
                                                 std::chrono::milliseconds wait = 5s) {
        return account_authenticate(args, NativeBridge{&FakeEntry::entry, wait});
    }
};

AccountAuthArgs web(std::string state = "s1",
                    std::optional<std::string> url = "https://id.example.com/a") {
    return {"web", std::move(state), std::move(url)};
}

// Counts pieces, not bytes: a two-byte character repeated 128 times gives 256 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct ArgsCase {
    const char* name;
    AccountAuthArgs args;
    std::optional<std::string> error;  // nothing: handed to the module
};

class ArgumentsTest : public AccountAuthenticateTest,
                      public ::testing::WithParamInterface<ArgsCase> {};

// A refusal must leave the fake untouched, and an accepted call must reach it exactly once.
TEST_P(ArgumentsTest, ChecksBeforeTheModule) {
    auto outcome = call(GetParam().args);
    if (GetParam().error) {
        EXPECT_EQ(outcome, std::unexpected(*GetParam().error));
        EXPECT_TRUE(FakeEntry::requests.empty());
    } else {
        EXPECT_TRUE(outcome.has_value()) << outcome.error();
        EXPECT_EQ(FakeEntry::requests.size(), 1u);
    }
}

// The limits are in bytes: 128 two-byte characters make 256 bytes and pass, 129 make 258 and fail.
// The url is checked for length but not for form, as a run of 'u' is accepted. The operation must
// match exactly, in case and without spaces. With "apple" and an empty state the answer is
// invalid_request, so the state check wins over not_available.
INSTANTIATE_TEST_SUITE_P(
    Args,
    ArgumentsTest,
    ::testing::Values(
        ArgsCase{"State256Bytes", web(std::string(256, 's')), std::nullopt},
        ArgsCase{"State257Bytes", web(std::string(257, 's')), "invalid_request"},
        ArgsCase{"StateEmpty", web(""), "invalid_request"},
        ArgsCase{"State128TwoByteCharacters", web(repeat("\u00e9", 128)), std::nullopt},
        ArgsCase{"State129TwoByteCharacters", web(repeat("\u00e9", 129)), "invalid_request"},
        ArgsCase{"Url16384Bytes", web("s1", std::string(16'384, 'u')), std::nullopt},
        ArgsCase{"Url16385Bytes", web("s1", std::string(16'385, 'u')), "invalid_request"},
        ArgsCase{"NoUrl", web("s1", std::nullopt), std::nullopt},
        ArgsCase{"OperationCapitalised", {"Web", "s1", std::nullopt}, "invalid_request"},
        ArgsCase{"OperationUpperCase", {"WEB", "s1", std::nullopt}, "invalid_request"},
        ArgsCase{"OperationTrailingSpace", {"web ", "s1", std::nullopt}, "invalid_request"},
        ArgsCase{"Apple", {"apple", "s1", std::nullopt}, "not_available"},
        ArgsCase{"AppleWithEmptyState", {"apple", "", std::nullopt}, "invalid_request"}),
    [](const auto& info) { return info.param.name; });

TEST(AccountAuthRequestTest, WritesCompactJsonInOrder) {
    EXPECT_EQ(account_auth_request({"web", "s\x01/\"", std::nullopt}),
              R"({"operation":"web","state":"s\u0001/\"","url":null})");
    EXPECT_EQ(account_auth_request({"web", "s", "https://a.example/?x=1"}),
              R"({"operation":"web","state":"s","url":"https://a.example/?x=1"})");
}

TEST_F(AccountAuthenticateTest, HandsTheRequestTextToTheModule) {
    ASSERT_TRUE(call(web("s1", std::nullopt)));
    EXPECT_EQ(FakeEntry::requests,
              std::vector<std::string>{R"({"operation":"web","state":"s1","url":null})"});
}

// The reply is a C string so that a row can also hold null.
struct ReplyCase {
    const char* name;
    const char* reply;
    std::expected<Json, std::string> outcome;
};

class ReplyTest : public AccountAuthenticateTest,
                  public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, MapsTheReply) {
    FakeEntry::replies_at_once(GetParam().reply);
    EXPECT_EQ(call(web()), GetParam().outcome);
}

// Text that can't be parsed, or no text, gives not_available. Parsed JSON without a boolean `ok`
// of true gives sign_in_failed, except that the exact code "cancelled" passes through, even when
// `ok` is absent. So a module reply of not_available also ends as sign_in_failed. A success keeps
// its other members, and the stray byte 0xff becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Replies,
    ReplyTest,
    ::testing::Values(
        ReplyCase{"Code", R"({"ok":true,"code":"c"})", Json{{"ok", true}, {"code", "c"}}},
        ReplyCase{"OkWithoutCode", R"({"ok":true})", Json{{"ok", true}}},
        ReplyCase{"OtherMembersKept", R"({"code":"c","ok":true,"x":[1]})",
                  Json{{"code", "c"}, {"ok", true}, {"x", {1}}}},
        ReplyCase{"IllFormedBytesReplaced", "{\"ok\":true,\"code\":\"a\xff\"}",
                  Json{{"ok", true}, {"code", "a\uFFFD"}}},
        ReplyCase{"OkIsText", R"({"ok":"true","code":"c"})", std::unexpected("sign_in_failed")},
        ReplyCase{"Array", "[]", std::unexpected("sign_in_failed")},
        ReplyCase{"FalseWithoutCode", R"({"ok":false})", std::unexpected("sign_in_failed")},
        ReplyCase{"Cancelled", R"({"ok":false,"code":"cancelled"})", std::unexpected("cancelled")},
        ReplyCase{"CancelledInCapitals", R"({"ok":false,"code":"Cancelled"})",
                  std::unexpected("sign_in_failed")},
        ReplyCase{"CancelledWithoutOk", R"({"code":"cancelled"})", std::unexpected("cancelled")},
        ReplyCase{"Timeout", R"({"ok":false,"code":"timeout"})", std::unexpected("sign_in_failed")},
        ReplyCase{"Busy", R"({"ok":false,"code":"not_available"})",
                  std::unexpected("sign_in_failed")},
        ReplyCase{"Empty", "", std::unexpected("not_available")},
        ReplyCase{"NotJson", "{ok:true}", std::unexpected("not_available")},
        ReplyCase{"NullText", nullptr, std::unexpected("not_available")}),
    [](const auto& info) { return info.param.name; });

TEST_F(AccountAuthenticateTest, ReplyFromAnotherThreadResolves) {
    std::thread module;
    // The inner thread copies the context and the reply function, because the entry has returned
    // by the time it wakes. The thread object lives in the test so that it can be joined after the
    // call.
    FakeEntry::behaviour = [&](void* context, ReplyFn reply) {
        module = std::thread([=] {
            std::this_thread::sleep_for(20ms);
            reply(context, R"({"ok":true,"code":"late-but-fine"})");
        });
    };
    auto outcome = call(web());
    module.join();
    EXPECT_EQ(outcome, (Json{{"ok", true}, {"code", "late-but-fine"}}));
}

TEST_F(AccountAuthenticateTest, NoReplyBeforeTheDeadlineIsNotAvailableAndALateReplyIsDiscarded) {
    void* kept_context = nullptr;
    // Keeps the context and returns without replying, so the call can end just by its deadline.
    // The sender behind the context must outlive that call, as the late reply below still uses it.
    FakeEntry::behaviour = [&](void* context, ReplyFn) { kept_context = context; };
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call(web(), 100ms), std::unexpected("not_available"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    // The module answers after all; the text goes nowhere.
    native::receive(kept_context, R"({"ok":true,"code":"c"})");
}

// The context is a heap-allocated ReplySender that the module owns. Deleting it unanswered has to
// wake the waiting call: the bound of 5 s against a wait of 30 s shows that the deadline did not
// end it.
TEST_F(AccountAuthenticateTest, SenderDroppedWithoutReplyEndsTheWait) {
    FakeEntry::behaviour = [](void* context, ReplyFn) {
        delete static_cast<ReplySender*>(context);
    };
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call(web(), 30s), std::unexpected("not_available"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// There is no waiting call to find through a null context, so both a text and a null text must be
// ignored.
TEST(ReceiveTest, NullContextDoesNothing) {
    native::receive(nullptr, R"({"ok":true})");
    native::receive(nullptr, nullptr);
}

}  // namespace
}  // namespace account_auth
