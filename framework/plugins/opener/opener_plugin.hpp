#pragma once

// The "opener" plugin: opens addresses and files with the desktop's default
// handler.
//
// Commands (arguments as JSON object members):
//   plugin:opener|open_url            {url: string}   null, or "Not allowed to open url {url}"
//                                                     when the url is outside the opener's scope
//   plugin:opener|open_path           {path: string}  null, or "Not allowed to open path {path}"
//   plugin:opener|reveal_item_in_dir  {path: string}  null; opens the folder that holds `path`
// The scope is the opener's global scope in the application's command
// authority: {"url": glob} and {"path": glob} entries. Each command runs on
// the blocking pool while `xdg-open` runs.
//
// Page script: a primary-button click on a link whose target is "_blank", or
// with Ctrl or Shift held (no Meta, no Alt, not already handled), opens an
// http, https, mailto or tel address with the default handler instead of the
// webview.
//
// The application's own opener (no scope) is open_url() in default_handler.hpp.
//
// Thread safety: registered on the main thread; command handlers run there
// and move their work to the blocking pool.

#include "framework/plugin.hpp"

namespace framework::plugins {

inline constexpr std::string_view OPENER_PLUGIN_NAME = "opener";

class OpenerPlugin final : public Plugin {
  public:
    [[nodiscard]] std::string_view name() const override { return OPENER_PLUGIN_NAME; }
    void register_commands(PluginCommands& commands) override;
    [[nodiscard]] std::vector<InitScript> init_scripts() const override;
};

// The link-click script the plugin adds to every page.
[[nodiscard]] std::string_view opener_link_script();

}  // namespace framework::plugins
