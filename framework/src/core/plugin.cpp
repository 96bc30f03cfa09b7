/*
 * Maps plugin commands to their handlers under one joined string key, so two plugins can use the
 * same command name without clashing.
 */
#include "framework/plugin.hpp"

#include <fmt/format.h>

namespace framework {

std::string plugin_command_key(std::string_view plugin, std::string_view command) {
    // Plugin "fs" with command "read" gives "plugin:fs|read", the form find() expects.
    return fmt::format("plugin:{}|{}", plugin, command);
}

bool CommandRegistry::add(std::string_view plugin,
                          std::string_view command,
                          CommandHandler handler) {
    // emplace never overwrites: a repeated key keeps its first handler and gives false.
    return m_handlers.emplace(plugin_command_key(plugin, command), std::move(handler)).second;
}

const CommandHandler* CommandRegistry::find(std::string_view full_name) const {
    auto found = m_handlers.find(full_name);
    return found == m_handlers.end() ? nullptr : &found->second;
}

}  // namespace framework
