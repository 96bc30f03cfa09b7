#pragma once

// The dialog commands' arguments as dialog options.
//
// Thread safety: pure functions of the call; safe on any thread.

#include "framework/command.hpp"
#include "framework/result.hpp"
#include "plugins/dialog/native_dialogs.hpp"

namespace framework::plugins {

[[nodiscard]] Result<MessageDialogOptions> message_options(const CommandCall& call);

struct FileRequest {
    FileDialogMode mode = FileDialogMode::open_files;
    FileDialogOptions options;
};

[[nodiscard]] Result<FileRequest> open_request(const CommandCall& call);
[[nodiscard]] Result<FileRequest> save_request(const CommandCall& call);

// The answer of open or save: null for nothing chosen, one path, or (when
// `as_list`) every path; each as UTF-8 with ill-formed bytes replaced.
[[nodiscard]] Json paths_answer(const std::vector<std::filesystem::path>& paths, bool as_list);

}  // namespace framework::plugins
