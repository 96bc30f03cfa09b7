#pragma once

// What the menu and tray commands share.

#include "core/builtin/resources.hpp"
#include "framework/tray.hpp"

namespace framework::detail {

std::string_view kind_name(MenuKind kind);

// The native (flat) form of a page's menu: submenus' items in line,
// separators left out.
Menu to_native_menu(const MenuNode& menu);

// Calls the page's handler of the chosen item (or of the menu) with its id;
// a check item flips.
void deliver_menu_choice(const AppHandle& app, const MenuNode& menu, const std::string& item_id);

}  // namespace framework::detail
