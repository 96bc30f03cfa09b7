/*
 * Exposes the release lookup as two commands that share its errors: one reports a newer release as
 * JSON, the other opens its page.
 */
#include "updates/update_commands.hpp"

namespace updates {

CommandResult check_for_update(std::string_view current_version, const ReleaseFeed& feed) {
    auto release = fetch_update_info(current_version, feed);
    if (!release)
        return std::unexpected(release.error());
    // The outer layer carries failure; the inner one is empty when nothing newer exists.
    if (!*release)
        return nullptr;
    return to_json(**release);
}

CommandResult install_update(std::string_view current_version,
                             const UrlOpener& open_url,
                             const ReleaseFeed& feed) {
    auto release = fetch_update_info(current_version, feed);
    if (!release)
        return std::unexpected(release.error());
    if (!*release)
        return std::unexpected("No newer release is available.");
    // The opener's own error text is replaced by this fixed message.
    if (!open_url((*release)->url))
        return std::unexpected("Could not open the update page.");
    return nullptr;
}

}  // namespace updates
