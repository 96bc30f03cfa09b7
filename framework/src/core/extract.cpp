/*
 * Turns the payload of a command call into typed arguments, or into error texts that name the
 * argument and the command. find_argument locates the raw value, and the convert_argument
 * specializations check its JSON type before reading it, since the JSON library's own get would
 * throw or silently convert between number types. calling_window covers the window the call came
 * from.
 */
#include "framework/extract.hpp"

#include <fmt/format.h>

#include <limits>

namespace framework {

namespace {

// How the JSON reader names a value it did not expect.
std::string unexpected_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.dump());
        case Json::value_t::number_float:
            return fmt::format("floating point `{}`", value.dump());
        case Json::value_t::string:
            // The replace handler is needed because dump would throw on invalid UTF-8 while the
            // error text is being built.
            return fmt::format("string {}",
                               value.dump(-1, ' ', false, Json::error_handler_t::replace));
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::binary:
            return "byte array";
        case Json::value_t::discarded:
            break;
    }
    return "unit value";
}

// For a value of an acceptable type but out of range: -1 for an unsigned argument gives "invalid
// value: integer `-1`, expected u64". A string there is a type mismatch and uses
// type_mismatch_text.
std::string invalid_value_text(const Json& value, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", unexpected_text(value), expected);
}

}  // namespace

std::string type_mismatch_text(const Json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", unexpected_text(value), expected);
}

namespace detail {

// Has three outcomes: an error for a bytes payload, a null pointer when the payload is not an
// object or lacks the key, and otherwise a pointer into the call's own payload, which must stay
// alive while the pointer is used. A key whose value is JSON null counts as found.
Result<const Json*> find_argument(const CommandCall& call, std::string_view key) {
    if (std::holds_alternative<Bytes>(call.payload)) {
        return fail(invalid_args_text(
            call, key,
            fmt::format(
                "command {} expected a value for key {} but the IPC call used a bytes payload",
                call.name, key)));
    }
    const Json& payload = std::get<Json>(call.payload);
    if (!payload.is_object())
        return static_cast<const Json*>(nullptr);
    auto found = payload.find(key);
    return found == payload.end() ? nullptr : &*found;
}

std::string invalid_args_text(const CommandCall& call, std::string_view key, std::string inner) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, call.name, inner);
}

std::string missing_key_text(const CommandCall& call, std::string_view key) {
    return fmt::format("command {} missing required key {}", call.name, key);
}

template <>
Result<bool> convert_argument<bool>(const Json& value) {
    if (!value.is_boolean())
        return fail(type_mismatch_text(value, "a boolean"));
    return value.get<bool>();
}

template <>
Result<std::string> convert_argument<std::string>(const Json& value) {
    if (!value.is_string())
        return fail(type_mismatch_text(value, "a string"));
    return value.get<std::string>();
}

template <>
Result<std::int64_t> convert_argument<std::int64_t>(const Json& value) {
    // Unsigned values are checked first because is_number_integer is true for them too. Without
    // the range test, 9223372036854775808, one above the signed maximum, would wrap to a negative
    // number.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fail(invalid_value_text(value, "i64"));
        return value.get<std::int64_t>();
    }
    if (!value.is_number_integer())
        return fail(type_mismatch_text(value, "i64"));
    return value.get<std::int64_t>();
}

template <>
Result<std::uint64_t> convert_argument<std::uint64_t>(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    // Reached by values stored as signed. A stored signed 5 is accepted, while a negative number
    // is refused instead of wrapping to a huge one. Floating point values, even 1.0, fall through
    // to the type mismatch.
    if (value.is_number_integer()) {
        if (value.get<std::int64_t>() < 0)
            return fail(invalid_value_text(value, "u64"));
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return fail(type_mismatch_text(value, "u64"));
}

template <>
Result<double> convert_argument<double>(const Json& value) {
    // Integers pass this test as well, so 3 becomes 3.0. Integers beyond 2^53 may be rounded.
    if (!value.is_number())
        return fail(type_mismatch_text(value, "f64"));
    return value.get<double>();
}

template <>
Result<Json> convert_argument<Json>(const Json& value) {
    return value;
}

}  // namespace detail

// The label is optional in a call, so a command that needs its caller's window fails with a fixed
// text when there is none.
Result<Window> calling_window(const CommandCall& call) {
    if (!call.window_label)
        return fail(NOT_A_WEBVIEW_WINDOW);
    return Window(call.app.core(), *call.window_label);
}

std::string state_not_managed_text(std::string_view field, std::string_view command) {
    return fmt::format(
        "state not managed for field `{}` on command `{}`. You must call `.manage()` before "
        "using this command",
        field, command);
}

}  // namespace framework
