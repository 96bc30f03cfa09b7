#pragma once

// Hands an address or a file to the desktop's default handler through
// `xdg-open`.
//
// Thread safety: safe on any thread; each call blocks the calling thread until
// `xdg-open` exits, so call it from a worker rather than the main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.hpp"

namespace framework::plugins {

// The first executable `program` in the colon-separated `search_path`
// (empty entries mean the working directory), or nothing.
[[nodiscard]] std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                                std::string_view search_path);

// Runs `xdg-open` (found on PATH) with `target` as its one argument, never
// through a shell, with standard input, output and error on /dev/null as its
// only descriptors and default signal handling, and waits for it. It and what
// it starts may outlive the app. Fails when it cannot be found or started,
// ends by a signal or exits with a non-zero status. No scope is checked here:
// callers decide what may be opened.
[[nodiscard]] Result<void> open_with_default_handler(const std::string& target);

// The application's own way to open an address (e.g. a release page it has
// validated): open_with_default_handler(url).
[[nodiscard]] inline Result<void> open_url(const std::string& url) {
    return open_with_default_handler(url);
}

}  // namespace framework::plugins
