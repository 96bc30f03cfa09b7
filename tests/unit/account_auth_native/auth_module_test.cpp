/*
 * Drives AuthModule through a fake platform that records sessions, timers and posted work and
 * leaves it to the test when they run. A request goes into authenticate(), and run_posted() then
 * carries out what was queued. The test completes the recorded session, makes it fail or fires the
 * timers, and the reply text is added to a vector. Counting those texts shows that a sign-in
 * answers once, whatever happens later.
 */
#include "auth_module.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "fake_platform.hpp"

namespace account_auth_native {
namespace {

using testing::FakePlatform;
using testing::FakeWebSession;
using Json = nlohmann::ordered_json;

// The exact text for a request turned away before a sign-in begins: malformed, too large, without
// a window or while another one runs. It is compared as text, so the member order counts too.
constexpr const char* EARLY = R"({"ok":false,"code":"not_available"})";
constexpr const char* AUTHORIZE = "https://id.example.com/authorize?client_id=app";
// Its state is "s1", the default of web_request(), so the two match unless a test changes one of
// them.
constexpr const char* CALLBACK = "com.lumora.brimly.tessaro://auth/callback?state=s1&code=the-code";

// Appends instead of overwriting, so that an unwanted second reply shows up.
void record_reply(void* context, const char* text) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

// The url is a Json value so that a test can also send null or a number.
std::string web_request(const std::string& state = "s1", const Json& url = AUTHORIZE) {
    return Json{{"operation", "web"}, {"state", state}, {"url", url}}.dump();
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Holds a module, its fake platform and the replies for one test. The helpers run the posted work
// after each step; a test that must look at the state in between calls the module or the session
// directly.
class AuthModuleTest : public ::testing::Test {
  protected:
    void request(const std::string& text) { request_raw(text.c_str()); }
    void request_raw(const char* text) {
        module.authenticate(text, &replies, record_reply);
        platform.run_posted();
    }
    Json reply(std::size_t index = 0) const { return Json::parse(replies.at(index)); }
    // Checks the count first: a right answer given twice is still a failure.
    void expect_reply(bool ok, const std::string& code) const {
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(reply(), (Json{{"ok", ok}, {"code", code}}));
    }
    FakeWebSession::Record& session(std::size_t index = 0) {
        return *platform.web_sessions.at(index);
    }
    // Acts on the first session. The completion just queues the work, so the reply appears after
    // run_posted().
    void complete(std::optional<std::string> callback, std::optional<PlatformError> error = {}) {
        session().completion(std::move(callback), error);
        platform.run_posted();
    }

    // Declared before the module, which refers to it and so must be destroyed first.
    FakePlatform platform;
    AuthModule module{platform};
    std::vector<std::string> replies;
};

// Even a refusal known at once goes through the queue, so a caller is not called back while it is
// still inside authenticate().
TEST_F(AuthModuleTest, EntryNeverRepliesBeforeTheMainQueueRuns) {
    module.authenticate("not json", &replies, record_reply);
    EXPECT_TRUE(replies.empty());
    platform.run_posted();
    EXPECT_EQ(replies, std::vector<std::string>{EARLY});
}

struct EarlyCase {
    const char* name;
    std::string request;
};

class EarlyReplyTest : public AuthModuleTest, public ::testing::WithParamInterface<EarlyCase> {};

// The absence of a timer shows that no sign-in was begun, in contrast to InvalidRequestTest, where
// one is left behind.
TEST_P(EarlyReplyTest, RefusesBeforeAnySignInBegins) {
    request(GetParam().request);
    EXPECT_EQ(replies, std::vector<std::string>{EARLY});
    EXPECT_TRUE(platform.web_sessions.empty());
    EXPECT_TRUE(platform.timers.empty());
}

// Puts the spaces before the last character, the closing brace, so the JSON stays valid and just
// its size changes. The text must not be longer than `size`, or the unsigned subtraction wraps
// round.
std::string padded_to(std::string text, std::size_t size) {
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
}

// The letter e with a combining accent is two code points but one character, so 257 of them are
// one over the limit. The last row is one byte over the size limit of 32,768, with otherwise valid
// content.
INSTANTIATE_TEST_SUITE_P(
    Requests,
    EarlyReplyTest,
    ::testing::Values(EarlyCase{"Empty", ""},
                      EarlyCase{"NotJson", "{"},
                      EarlyCase{"Array", "[]"},
                      EarlyCase{"String", R"("web")"},
                      EarlyCase{"EmptyObject", "{}"},
                      EarlyCase{"StateNumber", R"({"operation":"web","state":1})"},
                      EarlyCase{"StateEmpty", web_request("")},
                      EarlyCase{"State257Characters", web_request(repeat("e\u0301", 257))},
                      EarlyCase{"OverSizeLimit", padded_to(web_request(), 32'769)}),
    [](const auto& info) { return info.param.name; });

TEST_F(AuthModuleTest, NullRequestIsTheEmptyText) {
    request_raw(nullptr);
    EXPECT_EQ(replies, std::vector<std::string>{EARLY});
}

// The module counts characters where the command counts bytes: this state has 768 bytes and passes
// here, while the command stops at 256.
TEST_F(AuthModuleTest, AcceptsTheLimits) {
    // 256 characters of three bytes each, in a request of exactly 32,768 bytes.
    request(padded_to(web_request(repeat("e\u0301", 256)), 32'768));
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(platform.web_sessions.size(), 1u);
}

// The byte 0xff becomes U+FFFD, which is EF BF BD in UTF-8. The callback must therefore carry
// "a%EF%BF%BD" to match the state that the module kept.
TEST_F(AuthModuleTest, IllFormedRequestBytesAreReplaced) {
    request("{\"operation\":\"web\",\"state\":\"a\xff\",\"url\":\"https://id.example.com/\"}");
    ASSERT_EQ(platform.web_sessions.size(), 1u);
    complete("com.lumora.brimly.tessaro://auth/callback?state=a%EF%BF%BD&code=c");
    expect_reply(true, "c");
}

// Both windows have to be missing; with just the key window gone, the main one is used, as the
// next test shows.
TEST_F(AuthModuleTest, WithoutAnyWindowRefuses) {
    platform.key = nullptr;
    platform.main = nullptr;
    request(web_request());
    EXPECT_EQ(replies, std::vector<std::string>{EARLY});
}

TEST_F(AuthModuleTest, PresentsFromTheMainWindowWithoutAKeyWindow) {
    platform.key = nullptr;
    request(web_request());
    ASSERT_EQ(platform.web_sessions.size(), 1u);
    EXPECT_EQ(session().request.anchor, platform.main);
    EXPECT_EQ(platform.main->times_brought_to_front, 1);
}

// Follows one web sign-in from start to end: the session's settings, the window brought forward,
// the timer, the reply and the release. The unknown member "extra" must not get in the way.
TEST_F(AuthModuleTest, WebSessionYieldsTheCallbackCode) {
    request(R"({"operation":"web","state":"s1","url":"https://id.example.com/a","extra":[1]})");
    ASSERT_EQ(platform.web_sessions.size(), 1u);
    EXPECT_EQ(session().request.url, "https://id.example.com/a");
    EXPECT_EQ(session().request.callback_scheme, "com.lumora.brimly.tessaro");
    EXPECT_TRUE(session().request.prefers_ephemeral);
    EXPECT_EQ(session().request.anchor, platform.key);
    EXPECT_TRUE(session().started);
    EXPECT_EQ(platform.key->times_brought_to_front, 1);
    EXPECT_EQ(platform.activations, 1);
    ASSERT_EQ(platform.timers.size(), 1u);
    EXPECT_EQ(platform.timers[0].delay, std::chrono::seconds(240));

    complete(CALLBACK);
    expect_reply(true, "the-code");
    EXPECT_TRUE(session().released);

    // The timer outlives the sign-in. When it fires later it must neither reply again nor cancel
    // the finished session.
    platform.fire_timers();
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_FALSE(session().cancelled);
}

TEST_F(AuthModuleTest, CompletionFromAnotherThreadContinuesOnTheMainQueue) {
    request(web_request());
    // The join makes sure that the completion has run on the other thread before the checks. No
    // reply may come from that thread, just queued work.
    std::thread([&] { session().completion(std::string(CALLBACK), std::nullopt); }).join();
    EXPECT_TRUE(replies.empty());
    platform.run_posted();
    expect_reply(true, "the-code");
}

struct ErrorCase {
    const char* name;
    PlatformError error;
    const char* code;
};

class WebErrorTest : public AuthModuleTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WebErrorTest, MapsTheSessionError) {
    request(web_request());
    // The address is not looked at once there is an error.
    complete(CALLBACK, GetParam().error);
    expect_reply(false, GetParam().code);
}

// Code 1 means cancelled within the web session's own domain; the same number from another domain
// is an ordinary failure.
INSTANTIATE_TEST_SUITE_P(
    Errors,
    WebErrorTest,
    ::testing::Values(
        ErrorCase{"UserCancelled", {ErrorDomain::WebAuthenticationSession, 1}, "cancelled"},
        ErrorCase{"OtherCode", {ErrorDomain::WebAuthenticationSession, 2}, "sign_in_failed"},
        ErrorCase{"OtherDomain", {ErrorDomain::Other, 1}, "sign_in_failed"}),
    [](const auto& info) { return info.param.name; });

// The expected issuer is the authorization address's scheme, host and a slash: no port.
TEST_F(AuthModuleTest, IssuerNeverCarriesThePort) {
    // The first callback names the issuer with port 8443 and is refused. The second leaves the
    // port out and percent-encodes the value, and is accepted.
    const std::string base = "com.lumora.brimly.tessaro://auth/callback?state=s1&code=c&iss=";
    request(web_request("s1", "https://id.example.com:8443/authorize"));
    complete(base + "https://id.example.com:8443/");
    request(web_request("s1", "https://id.example.com:8443/authorize"));
    // The fake keeps earlier sessions, so the second sign-in is at index 1, while complete() would
    // reach the first.
    platform.web_sessions.at(1)->completion(base + "https%3A%2F%2Fid.example.com%2F", std::nullopt);
    platform.run_posted();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(reply(0), (Json{{"ok", false}, {"code", "sign_in_failed"}}));
    EXPECT_EQ(reply(1), (Json{{"ok", true}, {"code", "c"}}));
}

TEST_F(AuthModuleTest, RefusedCallbackFailsTheSignIn) {
    request(web_request());
    complete("com.lumora.brimly.tessaro://auth/callback?state=other&code=c");
    expect_reply(false, "sign_in_failed");
}

// No address and no error is still an answer, and must end the sign-in instead of leaving it to
// the timer.
TEST_F(AuthModuleTest, MissingCallbackWithoutErrorFailsTheSignIn) {
    request(web_request());
    complete(std::nullopt);
    expect_reply(false, "sign_in_failed");
}

// A session that refuses to start is released and reported at once. Its timer was already set, so
// firing it must not add a second reply.
TEST_F(AuthModuleTest, SessionThatDoesNotStartIsNotAvailable) {
    platform.web_sessions_start = false;
    request(web_request());
    expect_reply(false, "not_available");
    EXPECT_TRUE(session().released);
    platform.fire_timers();
    EXPECT_EQ(replies.size(), 1u);
}

struct InvalidCase {
    const char* name;
    std::string request;
};

class InvalidRequestTest : public AuthModuleTest,
                           public ::testing::WithParamInterface<InvalidCase> {};

// These requests pass the early checks, so a sign-in begins and sets its timer before the
// operation or address is refused. The module must then be idle again: the valid request at the
// end gets a session.
TEST_P(InvalidRequestTest, FinishesAndItsTimerLaterDoesNothing) {
    request(GetParam().request);
    expect_reply(false, "invalid_request");
    EXPECT_TRUE(platform.web_sessions.empty());
    ASSERT_EQ(platform.timers.size(), 1u);
    platform.fire_timers();
    EXPECT_EQ(replies.size(), 1u);

    request(web_request());
    EXPECT_EQ(platform.web_sessions.size(), 1u);
}

// The scheme must be written "https" in lower case, and a user name or a password in the address
// is refused, even a password with an empty user name. The row with "Web" has a valid address, so
// just the case of the operation can be at fault.
INSTANTIATE_TEST_SUITE_P(
    Requests,
    InvalidRequestTest,
    ::testing::Values(InvalidCase{"NoOperation", R"({"state":"s1"})"},
                      InvalidCase{"OperationNotString", R"({"operation":1,"state":"s1"})"},
                      InvalidCase{"OperationCase",
                                  R"({"operation":"Web","state":"s1","url":"https://a.example/"})"},
                      InvalidCase{"NoUrl", R"({"operation":"web","state":"s1"})"},
                      InvalidCase{"UrlNull", web_request("s1", nullptr)},
                      InvalidCase{"UrlNumber", web_request("s1", 5)},
                      InvalidCase{"NotAnAddress", web_request("s1", "not an address")},
                      InvalidCase{"Http", web_request("s1", "http://id.example.com/")},
                      InvalidCase{"UpperCaseScheme", web_request("s1", "HTTPS://id.example.com/")},
                      InvalidCase{"User", web_request("s1", "https://user@id.example.com/")},
                      InvalidCase{"Password",
                                  web_request("s1", "https://:secret@id.example.com/")}),
    [](const auto& info) { return info.param.name; });

// The second caller has its own vector, so the test can tell who was answered. The refusal must
// leave the running session alone, and that session still completes normally.
TEST_F(AuthModuleTest, SecondRequestWhileBusyIsRefusedAtOnce) {
    request(web_request());
    std::vector<std::string> second;
    module.authenticate(web_request("s2").c_str(), &second, record_reply);
    platform.run_posted();
    EXPECT_EQ(second, std::vector<std::string>{EARLY});
    EXPECT_EQ(platform.web_sessions.size(), 1u);
    EXPECT_FALSE(session().cancelled);
    EXPECT_TRUE(replies.empty());

    complete(CALLBACK);
    expect_reply(true, "the-code");
}

// The timeout cancels the session, replies and lets go of it. The fake still holds the completion,
// so calling it afterwards imitates a platform that answers too late.
TEST_F(AuthModuleTest, TimeoutCancelsAndLateCompletionChangesNothing) {
    request(web_request());
    platform.fire_timers();
    EXPECT_TRUE(session().cancelled);
    expect_reply(false, "timeout");
    EXPECT_TRUE(session().released);

    complete(CALLBACK);
    EXPECT_EQ(replies.size(), 1u);
}

// The module is idle again while the reply runs, so the caller may start anew from it.
struct Reentrant {
    AuthModule* module;
    std::vector<std::string> texts;
};

// Asks again after the first text alone; without that check, a refusal would trigger another
// request without end.
void reply_and_request_again(void* context, const char* text) {
    auto* reentrant = static_cast<Reentrant*>(context);
    reentrant->texts.push_back(text);
    if (reentrant->texts.size() == 1) {
        reentrant->module->authenticate(web_request("s2").c_str(), context,
                                        reply_and_request_again);
    }
}

// A second web session shows that the new request was taken and not refused as busy. The one
// recorded text is the first sign-in's answer, as the second is still open.
TEST_F(AuthModuleTest, RequestFromInsideTheReplyIsAccepted) {
    Reentrant reentrant{&module, {}};
    module.authenticate(web_request().c_str(), &reentrant, reply_and_request_again);
    platform.run_posted();
    platform.web_sessions.at(0)->completion(std::string(CALLBACK), std::nullopt);
    platform.run_posted();
    ASSERT_EQ(reentrant.texts.size(), 1u);
    EXPECT_EQ(platform.web_sessions.size(), 2u);
}

std::string apple_request(const std::string& state = "s1") {
    return Json{{"operation", "apple"}, {"state", state}}.dump();
}

// The code in an Apple credential is raw bytes, not text, which lets a test pass ill-formed UTF-8.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST_F(AuthModuleTest, AppleRequestAsksForEmailAndNameWithTheState) {
    request(apple_request());
    ASSERT_EQ(platform.apple_controllers.size(), 1u);
    auto& controller = *platform.apple_controllers[0];
    EXPECT_EQ(controller.request.requested_scopes,
              (std::vector<AppleScope>{AppleScope::Email, AppleScope::FullName}));
    EXPECT_EQ(controller.request.state, "s1");
    EXPECT_EQ(controller.anchor, platform.key);
    EXPECT_TRUE(controller.performed);

    // Unlike a web completion, the delegate's answer is handled within the call, so no
    // run_posted() is needed before checking the reply.
    controller.delegate.did_complete({true, "s1", bytes("apple-code")});
    expect_reply(true, "apple-code");
    EXPECT_TRUE(controller.released);
}

struct CredentialCase {
    const char* name;
    AppleCredential credential;
};

class AppleCredentialTest : public AuthModuleTest,
                            public ::testing::WithParamInterface<CredentialCase> {};

TEST_P(AppleCredentialTest, RefusesTheCredential) {
    request(apple_request());
    platform.apple_controllers.at(0)->delegate.did_complete(GetParam().credential);
    expect_reply(false, "invalid_response");
}

// Each row breaks one condition: the right kind of credential, a state equal to the one sent, and
// a code that is present, not empty and valid UTF-8. A missing state counts as a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Credentials,
    AppleCredentialTest,
    ::testing::Values(CredentialCase{"OtherKind", {false, "s1", bytes("c")}},
                      CredentialCase{"NoState", {true, std::nullopt, bytes("c")}},
                      CredentialCase{"OtherState", {true, "s2", bytes("c")}},
                      CredentialCase{"NoCode", {true, "s1", std::nullopt}},
                      CredentialCase{"EmptyCode", {true, "s1", bytes("")}},
                      CredentialCase{"CodeNotUtf8", {true, "s1", bytes("c\xff")}}),
    [](const auto& info) { return info.param.name; });

// Code 1001 in Apple's domain counts as cancelled, and 1000 as a failure. The second request also
// shows that the first failure left the module idle.
TEST_F(AuthModuleTest, AppleErrorsMapToCancelledOrFailed) {
    request(apple_request());
    platform.apple_controllers.at(0)->delegate.did_fail({ErrorDomain::AppleAuthorization, 1001});
    request(apple_request());
    platform.apple_controllers.at(1)->delegate.did_fail({ErrorDomain::AppleAuthorization, 1000});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(reply(0)["code"], "cancelled");
    EXPECT_EQ(reply(1)["code"], "sign_in_failed");
}

TEST_F(AuthModuleTest, AppleTimeoutCancelsTheController) {
    request(apple_request());
    platform.fire_timers();
    EXPECT_TRUE(platform.apple_controllers.at(0)->cancelled);
    expect_reply(false, "timeout");
    // The delegate is weak: the finished sign-in is gone.
    platform.apple_controllers.at(0)->delegate.did_complete({true, "s1", bytes("late")});
    EXPECT_EQ(replies.size(), 1u);
}

}  // namespace
}  // namespace account_auth_native
