#pragma once

// Arguments and context of a command call, with the framework's error texts:
//   "invalid args `{key}` for command `{cmd}`: command {cmd} missing required key {key}"
//   "invalid args `{key}` for command `{cmd}`: <JSON reader's description>"
//   "invalid args `{key}` for command `{cmd}`: command {cmd} expected a value for
//    key {key} but the IPC call used a bytes payload"
//   "current webview is not a WebviewWindow"
//   "state not managed for field `{field}` on command `{cmd}`. You must call
//    `.manage()` before using this command"
//
// Thread safety: pure functions of the call; safe on any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/command.hpp"
#include "framework/json.hpp"
#include "framework/result.hpp"
#include "framework/window.hpp"

namespace framework {

// The JSON reader's description of a mismatch, e.g.
// "invalid type: string \"true\", expected a boolean".
[[nodiscard]] std::string type_mismatch_text(const Json& value, std::string_view expected);

namespace detail {
// The member `key` of the payload: nothing when absent (or the payload is not an object).
Result<const Json*> find_argument(const CommandCall& call, std::string_view key);
std::string invalid_args_text(const CommandCall& call, std::string_view key, std::string inner);
std::string missing_key_text(const CommandCall& call, std::string_view key);

template <typename T>
Result<T> convert_argument(const Json& value);
template <>
Result<bool> convert_argument<bool>(const Json& value);
template <>
Result<std::string> convert_argument<std::string>(const Json& value);
template <>
Result<std::int64_t> convert_argument<std::int64_t>(const Json& value);
template <>
Result<std::uint64_t> convert_argument<std::uint64_t>(const Json& value);
template <>
Result<double> convert_argument<double>(const Json& value);
template <>
Result<Json> convert_argument<Json>(const Json& value);
}  // namespace detail

// A required argument: bool, std::string, std::int64_t, std::uint64_t, double or Json.
template <typename T>
[[nodiscard]] Result<T> required_arg(const CommandCall& call, std::string_view key) {
    auto found = detail::find_argument(call, key);
    if (!found)
        return fail(std::move(found.error()));
    if (*found == nullptr)
        return fail(detail::invalid_args_text(call, key, detail::missing_key_text(call, key)));
    auto converted = detail::convert_argument<T>(**found);
    if (!converted)
        return fail(detail::invalid_args_text(call, key, std::move(converted.error())));
    return converted;
}

// An optional argument: absent or null gives nothing; another type is a mismatch.
template <typename T>
[[nodiscard]] Result<std::optional<T>> optional_arg(const CommandCall& call, std::string_view key) {
    auto found = detail::find_argument(call, key);
    if (!found)
        return fail(std::move(found.error()));
    if (*found == nullptr || (*found)->is_null())
        return std::optional<T>{};
    auto converted = detail::convert_argument<T>(**found);
    if (!converted)
        return fail(detail::invalid_args_text(call, key, std::move(converted.error())));
    return std::optional<T>(std::move(*converted));
}

inline constexpr const char* NOT_A_WEBVIEW_WINDOW = "current webview is not a WebviewWindow";

// The window of the calling webview.
[[nodiscard]] Result<Window> calling_window(const CommandCall& call);

[[nodiscard]] std::string state_not_managed_text(std::string_view field, std::string_view command);

// The managed state T; `field` names it in the error text.
template <typename T>
[[nodiscard]] Result<std::shared_ptr<T>> managed_state(const CommandCall& call,
                                                       std::string_view field = "state") {
    if (auto value = call.app.try_state<T>())
        return value;
    return fail(state_not_managed_text(field, call.name));
}

}  // namespace framework
