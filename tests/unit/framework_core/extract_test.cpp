/*
 * Checks how command arguments are read from a call's payload, and the exact texts returned when
 * they can't be. The tests build a call with call_with and read it through required_arg or
 * optional_arg, which give a typed value or an error naming the argument, the command and the
 * cause. The remaining tests look up the calling window and check two message helpers. Messages
 * are compared in full, so a changed word fails a test.
 */
#include "framework/extract.hpp"

#include <gtest/gtest.h>

namespace framework {
namespace {

CommandCall call_with(std::string name, Payload payload) {
    // The app handle is null and the responder drops its answer, because these tests read the
    // arguments and the window label without running a command.
    return CommandCall{std::move(name),
                       std::move(payload),
                       "main",
                       std::string("main"),
                       "brimly://localhost",
                       AppHandle(nullptr),
                       Responder([](ResponseKind, std::string) {})};
}

TEST(RequiredArg, MissingKey) {
    auto call = call_with("set_autostart", Json::object());
    auto enabled = required_arg<bool>(call, "enabled");
    ASSERT_FALSE(enabled);
    // The text has two parts: a prefix naming argument and command, shared with the type errors
    // below, and then the reason.
    EXPECT_EQ(enabled.error(),
              "invalid args `enabled` for command `set_autostart`: command set_autostart missing "
              "required key enabled");
}

// `inner` is the part of the message after the common prefix, and `name` tells the cases apart
// when one fails.
struct MismatchCase {
    const char* name;
    Json value;
    const char* inner;
};

TEST(RequiredArg, TypeMismatchNamesTheValue) {
    // Strings and numbers are quoted in the message with their value, while null, arrays and
    // objects are named by kind alone. There is no conversion: neither the string "true" nor the
    // integer 1 passes as a boolean.
    const MismatchCase bool_cases[] = {
        {"string", "true", "invalid type: string \"true\", expected a boolean"},
        {"integer", 1, "invalid type: integer `1`, expected a boolean"},
        {"float", 1.5, "invalid type: floating point `1.5`, expected a boolean"},
        {"null", nullptr, "invalid type: null, expected a boolean"},
        {"array", Json::array({true}), "invalid type: sequence, expected a boolean"},
        {"object", Json::object(), "invalid type: map, expected a boolean"},
    };
    for (const MismatchCase& c : bool_cases) {
        auto call = call_with("set_keep_awake", Json{{"enabled", c.value}});
        auto enabled = required_arg<bool>(call, "enabled");
        ASSERT_FALSE(enabled) << c.name;
        EXPECT_EQ(enabled.error(),
                  std::string("invalid args `enabled` for command `set_keep_awake`: ") + c.inner)
            << c.name;
    }
    // The reverse direction: a boolean is not turned into text for a string argument.
    auto call = call_with("open_creation_studio", Json{{"url", false}});
    auto url = required_arg<std::string>(call, "url");
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(),
              "invalid args `url` for command `open_creation_studio`: invalid type: boolean "
              "`false`, expected a string");
}

TEST(RequiredArg, ReadsValuesAndIgnoresExtraMembers) {
    // The same JSON integer 3 can be read as signed, unsigned or floating point. The member
    // "extra" is never asked for and causes no error.
    auto call = call_with("cmd", Json{{"enabled", true}, {"url", "x"}, {"n", 3}, {"extra", 1}});
    EXPECT_EQ(required_arg<bool>(call, "enabled"), true);
    EXPECT_EQ(required_arg<std::string>(call, "url"), "x");
    EXPECT_EQ(required_arg<std::int64_t>(call, "n"), 3);
    EXPECT_EQ(required_arg<std::uint64_t>(call, "n"), 3U);
    EXPECT_EQ(required_arg<double>(call, "n"), 3.0);
}

TEST(RequiredArg, IntegerRanges) {
    // -1 has the right JSON type but doesn't fit an unsigned number, so the message says "invalid
    // value" where a wrong type would say "invalid type".
    auto call = call_with("cmd", Json{{"n", -1}});
    auto n = required_arg<std::uint64_t>(call, "n");
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error(),
              "invalid args `n` for command `cmd`: invalid value: integer `-1`, expected u64");
}

TEST(RequiredArg, NonObjectPayloadHasNoKeys) {
    // The array holds a usable true, but an array has no keys, so the result is the same text as
    // for an empty object.
    auto call = call_with("set_autostart", Json::array({true}));
    auto enabled = required_arg<bool>(call, "enabled");
    ASSERT_FALSE(enabled);
    EXPECT_EQ(enabled.error(),
              "invalid args `enabled` for command `set_autostart`: command set_autostart missing "
              "required key enabled");
}

TEST(Arguments, BytesPayload) {
    const std::string expected =
        "invalid args `url` for command `account_authenticate`: command account_authenticate "
        "expected a value for key url but the IPC call used a bytes payload";
    // A bytes payload can't hold named arguments. The optional reader must report that too, with
    // the same text, and not treat the argument as absent.
    auto call = call_with("account_authenticate", Bytes{1, 2, 3});
    auto required = required_arg<std::string>(call, "url");
    ASSERT_FALSE(required);
    EXPECT_EQ(required.error(), expected);
    auto optional = optional_arg<std::string>(call, "url");
    ASSERT_FALSE(optional);
    EXPECT_EQ(optional.error(), expected);
}

TEST(OptionalArg, AbsentOrNullGiveNothing) {
    auto absent = call_with("account_authenticate", Json::object());
    auto from_absent = optional_arg<std::string>(absent, "url");
    // Two layers are checked: the outer result says the read succeeded, the inner optional says
    // there was no value.
    ASSERT_TRUE(from_absent);
    EXPECT_FALSE(from_absent->has_value());

    // An explicit null counts as absent here, whereas a required boolean reports null as a type
    // error.
    auto null = call_with("account_authenticate", Json{{"url", nullptr}});
    auto from_null = optional_arg<std::string>(null, "url");
    ASSERT_TRUE(from_null);
    EXPECT_FALSE(from_null->has_value());

    auto given = call_with("account_authenticate", Json{{"url", "https://x"}});
    EXPECT_EQ(optional_arg<std::string>(given, "url").value(), "https://x");

    // Optional covers absence and null, not a wrong type: a number given for a string still fails.
    auto number = call_with("account_authenticate", Json{{"url", 5}});
    auto from_number = optional_arg<std::string>(number, "url");
    ASSERT_FALSE(from_number);
    EXPECT_EQ(from_number.error(),
              "invalid args `url` for command `account_authenticate`: invalid type: integer `5`, "
              "expected a string");
}

TEST(Context, CallingWindow) {
    auto call = call_with("start_window_drag", Json::object());
    auto window = calling_window(call);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->label(), "main");

    // The label is what identifies the window, so the same call fails once it is cleared.
    call.window_label.reset();
    auto none = calling_window(call);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "current webview is not a WebviewWindow");
}

TEST(Context, StateNotManagedText) {
    EXPECT_EQ(state_not_managed_text("state", "get_keep_awake"),
              "state not managed for field `state` on command `get_keep_awake`. You must call "
              "`.manage()` before using this command");
}

TEST(Texts, CommandNotFound) {
    // The name goes into the text as given, capital and trailing blank included, which is why two
    // blanks stand before "not found".
    EXPECT_EQ(command_not_found_text("App_version "), "Command App_version  not found");
}

}  // namespace
}  // namespace framework
