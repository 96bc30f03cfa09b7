/*
 * Converts the JSON arguments of a dialog call into option structs, and chosen paths back into
 * JSON. Readers for single arguments separate three cases: absent gives a default, well-formed
 * gives the value, and a wrong type or unknown word gives an error. The request builders combine
 * these readers and return at the first error, so a call with several bad arguments reports the
 * one that is read first. Nothing is kept between calls.
 */
#include "plugins/dialog/dialog_args.hpp"

#include <array>
#include <utility>

#include "core/text.hpp"
#include "framework/extract.hpp"

namespace framework::plugins {

namespace {

// Maps a word to its enumerator by exact, case-sensitive comparison. With KIND_NAMES, "warning"
// gives MessageKind::warning, an absent key gives the fallback, and "Warning" fails with a text
// built from `expected`.
template <typename Enum, std::size_t N>
Result<Enum> enum_arg(const CommandCall& call,
                      std::string_view key,
                      const std::array<std::pair<std::string_view, Enum>, N>& names,
                      Enum fallback,
                      std::string_view expected) {
    auto text = optional_arg<std::string>(call, key);
    if (!text)
        return fail(std::move(text.error()));
    // The outer Result tells whether the argument was readable, the inner optional whether it was
    // given, so both have to be tested before the double dereference below.
    if (!*text)
        return fallback;
    for (const auto& [name, value] : names)
        if (name == **text)
            return value;
    return fail(detail::invalid_args_text(call, key, type_mismatch_text(Json(**text), expected)));
}

// The words are what the page sends. A new enumerator needs a row here, a larger array size and a
// longer `expected` text in message_options().
constexpr std::array<std::pair<std::string_view, MessageKind>, 3> KIND_NAMES{{
    {"info", MessageKind::info},
    {"warning", MessageKind::warning},
    {"error", MessageKind::error},
}};

constexpr std::array<std::pair<std::string_view, MessageButtons>, 3> BUTTON_NAMES{{
    {"ok", MessageButtons::ok},
    {"ok_cancel", MessageButtons::ok_cancel},
    {"yes_no", MessageButtons::yes_no},
}};

std::optional<FileFilter> to_filter(const Json& value) {
    // The order matters: each member is read only after the value is known to be an object that
    // contains it.
    if (!value.is_object() || !value.contains("name") || !value["name"].is_string() ||
        !value.contains("extensions") || !value["extensions"].is_array())
        return std::nullopt;
    FileFilter filter{value["name"].get<std::string>(), {}};
    // An empty extensions array is accepted and gives a filter without patterns; one element that
    // is not a string rejects the whole filter.
    for (const Json& extension : value["extensions"]) {
        if (!extension.is_string())
            return std::nullopt;
        filter.extensions.push_back(extension.get<std::string>());
    }
    return filter;
}

Result<std::vector<FileFilter>> filters_arg(const CommandCall& call) {
    auto value = optional_arg<Json>(call, "filters");
    if (!value)
        return fail(std::move(value.error()));
    std::vector<FileFilter> filters;
    if (!*value)
        return filters;
    // Captures by reference and dereferences the value, so it may be called only after the absent
    // case has returned. The error describes the whole argument, not the entry that failed.
    auto mismatch = [&] {
        return fail(detail::invalid_args_text(
            call, "filters", type_mismatch_text(**value, "a list of {name, extensions} filters")));
    };
    if (!(*value)->is_array())
        return mismatch();
    // One malformed entry fails the call instead of being skipped, so the page never gets a dialog
    // with some of its filters missing.
    for (const Json& entry : **value) {
        auto filter = to_filter(entry);
        if (!filter)
            return mismatch();
        filters.push_back(std::move(*filter));
    }
    return filters;
}

Result<FileDialogOptions> common_file_options(const CommandCall& call) {
    FileDialogOptions options;
    auto title = optional_arg<std::string>(call, "title");
    if (!title)
        return fail(std::move(title.error()));
    options.title = title->value_or("");
    auto default_path = optional_arg<std::string>(call, "defaultPath");
    if (!default_path)
        return fail(std::move(default_path.error()));
    // An absent path leaves the optional empty, which the dialog code takes as no suggestion at
    // all.
    if (*default_path)
        options.default_path = std::filesystem::path(**default_path);
    auto filters = filters_arg(call);
    if (!filters)
        return fail(std::move(filters.error()));
    options.filters = std::move(*filters);
    return options;
}

Result<bool> flag_arg(const CommandCall& call, std::string_view key) {
    auto flag = optional_arg<bool>(call, key);
    if (!flag)
        return fail(std::move(flag.error()));
    return flag->value_or(false);
}

}  // namespace

Result<MessageDialogOptions> message_options(const CommandCall& call) {
    MessageDialogOptions options;
    auto message = required_arg<std::string>(call, "message");
    if (!message)
        return fail(std::move(message.error()));
    options.message = std::move(*message);
    auto title = optional_arg<std::string>(call, "title");
    if (!title)
        return fail(std::move(title.error()));
    options.title = title->value_or("");
    auto kind = enum_arg(call, "kind", KIND_NAMES, MessageKind::info, "info, warning or error");
    if (!kind)
        return fail(std::move(kind.error()));
    options.kind = *kind;
    auto buttons =
        enum_arg(call, "buttons", BUTTON_NAMES, MessageButtons::ok, "ok, ok_cancel or yes_no");
    if (!buttons)
        return fail(std::move(buttons.error()));
    options.buttons = *buttons;
    return options;
}

Result<FileRequest> open_request(const CommandCall& call) {
    auto options = common_file_options(call);
    if (!options)
        return fail(std::move(options.error()));
    auto directory = flag_arg(call, "directory");
    if (!directory)
        return fail(std::move(directory.error()));
    auto multiple = flag_arg(call, "multiple");
    if (!multiple)
        return fail(std::move(multiple.error()));
    options->multiple = *multiple;
    // `directory` selects only the mode, so title, filters and `multiple` are carried along for
    // folders as well. For example {directory: true, multiple: true} becomes open_folders with
    // multiple set.
    return FileRequest{*directory ? FileDialogMode::open_folders : FileDialogMode::open_files,
                       std::move(*options)};
}

Result<FileRequest> save_request(const CommandCall& call) {
    auto options = common_file_options(call);
    if (!options)
        return fail(std::move(options.error()));
    // `multiple` is not read for a save, so it keeps its default of false even when the page sends
    // it.
    return FileRequest{FileDialogMode::save, std::move(*options)};
}

// The shape follows `as_list`, not the number of paths: a single "/a" gives ["/a"] as a list and
// "/a" otherwise. No paths give null in both cases, so a cancelled list request does not yield an
// empty array.
Json paths_answer(const std::vector<std::filesystem::path>& paths, bool as_list) {
    if (paths.empty())
        return nullptr;
    if (!as_list)
        return detail::utf8_lossy(paths.front().native());
    Json list = Json::array();
    for (const auto& path : paths)
        list.push_back(detail::utf8_lossy(path.native()));
    return list;
}

}  // namespace framework::plugins
