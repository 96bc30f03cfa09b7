#pragma once

// Plugins: named bundles of commands ("plugin:<name>|<command>"), page scripts
// and set-up work, registered on the builder in order.
//
// Thread safety: commands are registered while the application is built
// (main thread); afterwards the registry is read-only and may be read from any
// thread. Command handlers run on the main thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.hpp"
#include "framework/result.hpp"
#include "framework/window.hpp"

namespace framework {

struct RunEvent;

// Takes the call over; must answer call.responder exactly once, now or later
// from any thread (e.g. after moving the call into a runtime task).
using CommandHandler = std::function<void(CommandCall call)>;

class CommandRegistry {
  public:
    // Registers "plugin:<plugin>|<command>"; false when the key is taken
    // (the first registration stays).
    bool add(std::string_view plugin, std::string_view command, CommandHandler handler);
    // The handler for a full command name, or null.
    [[nodiscard]] const CommandHandler* find(std::string_view full_name) const;

  private:
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
};

// "plugin:<plugin>|<command>".
[[nodiscard]] std::string plugin_command_key(std::string_view plugin, std::string_view command);

// The commands of one plugin, added under its name.
class PluginCommands {
  public:
    PluginCommands(CommandRegistry& registry, std::string plugin)
        : m_registry(registry), m_plugin(std::move(plugin)) {}
    bool add(std::string_view command, CommandHandler handler) {
        return m_registry.add(m_plugin, command, std::move(handler));
    }

  private:
    CommandRegistry& m_registry;
    std::string m_plugin;
};

class Plugin {
  public:
    virtual ~Plugin() = default;

    // The name in its command keys ("dialog").
    [[nodiscard]] virtual std::string_view name() const = 0;

    // Called once during build, before setup().
    virtual void register_commands(PluginCommands& commands) { (void)commands; }

    // Called once during build, in registration order; an error fails the build.
    virtual Result<void> setup(const AppHandle& app) {
        (void)app;
        return {};
    }

    // Scripts added to every window's page, after the global page-API scripts.
    [[nodiscard]] virtual std::vector<InitScript> init_scripts() const { return {}; }

    // Every run event, before the application's run-event handler sees it.
    virtual void on_run_event(const AppHandle& app, const RunEvent& event) {
        (void)app;
        (void)event;
    }
};

}  // namespace framework
