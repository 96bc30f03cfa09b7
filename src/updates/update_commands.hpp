#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "updates/release_lookup.hpp"

namespace updates {

using CommandResult = std::expected<nlohmann::ordered_json, std::string>;

// Opens a URL with the system's default handler; an error when the handler
// could not run or exited non-zero.
using UrlOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// Each command blocks its thread for its lookup; the dispatcher runs them as tasks on the
// runtime's workers.

// null, or the newer release as {version, notes, url}.
[[nodiscard]] CommandResult check_for_update(std::string_view current_version,
                                             const ReleaseFeed& feed = release_feed());

// A fresh lookup; only a link that has just passed every check is opened.
[[nodiscard]] CommandResult install_update(std::string_view current_version,
                                           const UrlOpener& open_url,
                                           const ReleaseFeed& feed = release_feed());

// Accepted and do nothing: nothing is ever downloaded or kept pending.
[[nodiscard]] inline CommandResult download_update() {
    return nullptr;
}
[[nodiscard]] inline CommandResult clear_pending_update() {
    return nullptr;
}

}  // namespace updates
