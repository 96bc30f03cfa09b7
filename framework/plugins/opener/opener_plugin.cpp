/*
 * Turns three page commands into calls of open_with_default_handler, and supplies the script that
 * sends link clicks to open_url. A command reads its argument on the calling thread, and there
 * open_url and open_path also test it against the opener's scope. The call then moves to the
 * blocking pool, where the two path commands make their path absolute before the handler runs. The
 * answer comes either from a reject before that move or from open_on_blocking_pool after it.
 */
#include "plugins/opener/opener_plugin.hpp"

#include <filesystem>

#include "framework/app_handle.hpp"
#include "framework/context.hpp"
#include "framework/extract.hpp"
#include "plugins/opener/default_handler.hpp"
#include "plugins/opener/url_scope.hpp"

namespace framework::plugins {

namespace {

// Every check comes before preventDefault(), so a click the script declines keeps its normal
// effect in the webview, also when window.__BRIMLY__ is absent. composedPath() is preferred to
// event.target because a click inside a shadow tree reaches window with the host element as its
// target, which would hide the link.
constexpr std::string_view LINK_SCRIPT = R"JS((() => {
  'use strict';
  const OPENED_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [event.target];
    const link = path.find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!link) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try {
      address = new URL(link.href, window.location.href);
    } catch (_) {
      return;
    }
    if (!OPENED_SCHEMES.includes(address.protocol)) return;
    const brimly = window.__BRIMLY__;
    if (!brimly || !brimly.core) return;
    event.preventDefault();
    brimly.core.invoke('plugin:opener|open_url', { url: address.href }).catch((error) => {
      console.error(error);
    });
  });
})();
)JS";

// Callers pass the pointer on without a test, because in_scope takes null as a refusal.
const ScopeValue* opener_scope(const CommandCall& call) {
    return call.app.context().command_authority.global_scope(OPENER_PLUGIN_NAME);
}

// Answers the call from the blocking pool with what `open` returns.
template <typename Open>
void open_on_blocking_pool(CommandCall call, Open open) {
    // Fetched before `call` is moved into the lambda, since call.app must not be read after that.
    Runtime& runtime = call.app.runtime();
    runtime.spawn_blocking([call = std::move(call), open = std::move(open)]() mutable {
        Result<void> opened = open();
        if (!opened)
            call.responder.reject(opened.error());
        else
            call.responder.resolve(nullptr);
    });
}

void open_url_command(CommandCall call) {
    auto url = required_arg<std::string>(call, "url");
    if (!url)
        return call.responder.reject(url.error());
    if (!url_in_scope(opener_scope(call), *url))
        return call.responder.reject(url_refusal_text(*url));
    // The url travels in its own capture because the lambda runs after this function has returned.
    open_on_blocking_pool(std::move(call),
                          [url = std::move(*url)] { return open_with_default_handler(url); });
}

// An absolute form of `path`, so xdg-open never reads it as an option.
Result<std::string> absolute_existing(const std::string& path) {
    // The error_code overloads turn a failure into a Result instead of an exception on a pool
    // thread. With /home/u as the working directory, "-a.txt" becomes "/home/u/-a.txt".
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || path.empty())
        return fail("the path is not valid: " + path);
    // exists() follows symbolic links, so a dangling link is refused here, as is a path whose
    // status cannot be read.
    if (!std::filesystem::exists(absolute, error))
        return fail("the path does not exist: " + path);
    return absolute.string();
}

void open_path_command(CommandCall call) {
    auto path = required_arg<std::string>(call, "path");
    if (!path)
        return call.responder.reject(path.error());
    if (!path_in_scope(opener_scope(call), *path))
        return call.responder.reject(path_refusal_text(*path));
    // The disk is touched inside the lambda, so a slow mount holds up a pool thread and not the
    // caller.
    open_on_blocking_pool(std::move(call), [path = std::move(*path)]() -> Result<void> {
        auto target = absolute_existing(path);
        if (!target)
            return fail(std::move(target.error()));
        return open_with_default_handler(*target);
    });
}

// The desktop has no common "select this file" call, so the folder that
// holds the item is opened.
void reveal_item_command(CommandCall call) {
    auto path = required_arg<std::string>(call, "path");
    if (!path)
        return call.responder.reject(path.error());
    open_on_blocking_pool(std::move(call), [path = std::move(*path)]() -> Result<void> {
        auto target = absolute_existing(path);
        if (!target)
            return fail(std::move(target.error()));
        // For "/home/u/a.txt" this opens "/home/u"; the root folder is its own parent.
        return open_with_default_handler(std::filesystem::path(*target).parent_path().string());
    });
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view opener_link_script() {
    return LINK_SCRIPT;
}

void OpenerPlugin::register_commands(PluginCommands& commands) {
    // LINK_SCRIPT invokes this command as "plugin:opener|open_url", so the two names must change
    // together.
    commands.add("open_url", &open_url_command);
    commands.add("open_path", &open_path_command);
    commands.add("reveal_item_in_dir", &reveal_item_command);
}

std::vector<InitScript> OpenerPlugin::init_scripts() const {
    return {InitScript{std::string(LINK_SCRIPT), FrameScope::main_frame_only}};
}

}  // namespace framework::plugins
