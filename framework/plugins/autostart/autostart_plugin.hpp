#pragma once

// The "autostart" plugin: launch at login for the current user through an
// XDG autostart entry (see autostart_entry.hpp).
//
// Commands (no arguments):
//   plugin:autostart|enable      null, or the error text
//   plugin:autostart|disable     null, or the error text
//   plugin:autostart|is_enabled  true/false, or the error text when the state
//                                cannot be read
//
// The application calls enable(), disable() and is_enabled() directly.
//
// Thread safety: the plugin's own calls may run on any thread once setup()
// has run; before that they fail.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/plugin.hpp"
#include "plugins/autostart/autostart_entry.hpp"

namespace framework::plugins {

inline constexpr std::string_view AUTOSTART_PLUGIN_NAME = "autostart";

struct AutostartOptions {
    // Added after the program on the Exec line.
    std::vector<std::string> args;
    // The entry's name; nothing: the application's name in its package identity.
    std::optional<std::string> entry_name;
    // The autostart folder; nothing: from XDG_CONFIG_HOME or HOME.
    std::optional<std::filesystem::path> dir;
    // The program started at login; nothing: this executable.
    std::optional<std::filesystem::path> program;
};

class AutostartPlugin final : public Plugin {
  public:
    explicit AutostartPlugin(AutostartOptions options = {}) : m_options(std::move(options)) {}

    [[nodiscard]] std::string_view name() const override { return AUTOSTART_PLUGIN_NAME; }
    void register_commands(PluginCommands& commands) override;
    Result<void> setup(const AppHandle& app) override;

    [[nodiscard]] Result<void> enable() const;
    [[nodiscard]] Result<void> disable() const;
    [[nodiscard]] Result<bool> is_enabled() const;

  private:
    [[nodiscard]] Result<const AutostartEntry*> entry() const;

    AutostartOptions m_options;
    std::optional<AutostartEntry> m_entry;
};

}  // namespace framework::plugins
