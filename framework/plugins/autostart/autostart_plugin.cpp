/*
 * Exposes launch at login to the page as three commands and to the application as direct calls,
 * both ending in the same const methods. setup() resolves folder, name and program into one stored
 * entry, and each later call goes through entry(), which fails while nothing is stored. A command
 * finds the plugin through the application handle when it is called, so the handlers hold no
 * pointer to it.
 */
#include "plugins/autostart/autostart_plugin.hpp"

#include <cstdlib>

#include "framework/app_handle.hpp"
#include "framework/context.hpp"

namespace framework::plugins {

namespace {

std::filesystem::path this_executable() {
    // With an error code read_symlink does not throw; on failure the returned path is empty.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

template <typename Operation>
CommandHandler answering(Operation operation) {
    return [operation = std::move(operation)](CommandCall call) {
        auto* plugin = call.app.plugin<AutostartPlugin>();
        if (plugin == nullptr)
            return call.responder.reject("the autostart plugin is not registered");
        call.responder.respond(operation(*plugin));
    };
}

// Success has no value to report, so it becomes JSON null; an error passes through unchanged.
Result<Json> as_json(Result<void> outcome) {
    if (!outcome)
        return fail(std::move(outcome.error()));
    return Json(nullptr);
}

}  // namespace

void AutostartPlugin::register_commands(PluginCommands& commands) {
    commands.add("enable", answering([](const AutostartPlugin& p) { return as_json(p.enable()); }));
    commands.add("disable",
                 answering([](const AutostartPlugin& p) { return as_json(p.disable()); }));
    commands.add("is_enabled", answering([](const AutostartPlugin& p) -> Result<Json> {
                     auto enabled = p.is_enabled();
                     if (!enabled)
                         return fail(std::move(enabled.error()));
                     return Json(*enabled);
                 }));
}

Result<void> AutostartPlugin::setup(const AppHandle& app) {
    std::filesystem::path dir;
    if (m_options.dir) {
        dir = *m_options.dir;
    } else {
        // getenv gives null for an unset variable, and autostart_dir receives that null as it is.
        auto found = autostart_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        // Without a configuration folder the commands report it; the
        // application still starts.
        if (!found)
            return {};
        dir = std::move(*found);
    }
    std::string name = m_options.entry_name.value_or(app.context().package.name);
    // A folder that was found but an entry that cannot be created fails setup, unlike the missing
    // folder above.
    auto entry = AutostartEntry::create(
        std::move(dir), name, m_options.program.value_or(this_executable()), m_options.args);
    if (!entry)
        return fail(std::move(entry.error()));
    m_entry = std::move(*entry);
    return {};
}

Result<const AutostartEntry*> AutostartPlugin::entry() const {
    if (!m_entry)
        return fail("launch at login is not available: no configuration folder");
    // The pointer refers into m_entry, so it is valid only while the plugin lives and setup() does
    // not run again.
    return &*m_entry;
}

Result<void> AutostartPlugin::enable() const {
    auto found = entry();
    if (!found)
        return fail(std::move(found.error()));
    return (*found)->enable();
}

Result<void> AutostartPlugin::disable() const {
    auto found = entry();
    if (!found)
        return fail(std::move(found.error()));
    return (*found)->disable();
}

Result<bool> AutostartPlugin::is_enabled() const {
    auto found = entry();
    if (!found)
        return fail(std::move(found.error()));
    return (*found)->is_enabled();
}

}  // namespace framework::plugins
