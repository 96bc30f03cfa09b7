/*
 * Opens and closes the creation studio on request from the main window. Opening checks the caller,
 * then the address, then looks the window up by its fixed label: a match on origin is brought
 * forward, any other is closed and built anew. Failures come back as fixed texts, except a bad
 * address, which keeps the error from validated_url.
 */
#include "studio/studio_commands.hpp"

#include "studio/studio_url.hpp"

namespace studio {
namespace {

constexpr const char* MAIN_WINDOW = "main";

// The same address supplies both the page to load and the navigation handler, so the window is
// held to the origin it was opened on.
framework::WindowOptions studio_window_options(const url::Url& address) {
    framework::WindowOptions options;
    options.label = STUDIO_WINDOW_LABEL;
    options.url = framework::WebviewUrl::external(address.href());
    options.title = STUDIO_WINDOW_TITLE;
    options.inner_size = STUDIO_WINDOW_SIZE;
    options.min_inner_size = STUDIO_WINDOW_MIN_SIZE;
    options.on_navigation = navigation_handler_for(address);
    return options;
}

// An unreadable or unparsable address counts as another origin.
bool shows_origin_of(const framework::Window& window, const url::Url& address) {
    auto current = window.url();
    if (!current)
        return false;
    auto parsed = url::parse(*current);
    // An origin is scheme, host and port, so a different token on the same port still counts as
    // the same studio.
    return parsed && parsed->same_origin(address);
}

// Showing comes before focusing, since a hidden window cannot take the focus; the first failure
// ends the attempt.
framework::Result<void> bring_forward(const framework::Window& window) {
    if (!window.show())
        return framework::fail(COULD_NOT_SHOW);
    if (!window.set_focus())
        return framework::fail(COULD_NOT_FOCUS);
    return {};
}

}  // namespace

framework::Result<void> open_creation_studio(const framework::AppHandle& app,
                                             const framework::Window& caller,
                                             const std::string& address) {
    if (caller.label() != MAIN_WINDOW)
        return framework::fail(OPEN_FROM_MAIN);
    auto studio = validated_url(address);
    if (!studio)
        return std::unexpected(std::move(studio.error()));
    if (auto existing = app.get_window(STUDIO_WINDOW_LABEL)) {
        // The page already open is kept: here the new address serves only for the comparison and
        // is not loaded.
        if (shows_origin_of(*existing, *studio))
            return bring_forward(*existing);
        // The old window has to go first because its replacement carries the same label.
        if (!existing->close())
            return framework::fail(COULD_NOT_REOPEN);
    }
    if (!app.build_window(studio_window_options(*studio)))
        return framework::fail(COULD_NOT_OPEN);
    return {};
}

framework::Result<void> close_creation_studio(const framework::AppHandle& app,
                                              const framework::Window& caller) {
    if (caller.label() != MAIN_WINDOW)
        return framework::fail(CLOSE_FROM_MAIN);
    // With no studio open there is nothing to do, and the call succeeds.
    auto existing = app.get_window(STUDIO_WINDOW_LABEL);
    if (!existing)
        return {};
    if (!existing->close())
        return framework::fail(COULD_NOT_CLOSE);
    return {};
}

}  // namespace studio
