#pragma once

// The tray icon and its menu.
//
// Thread safety: plain values. The menu-event handler runs on the main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/image.hpp"

namespace framework {

class AppHandle;

struct MenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
    std::string accelerator;  // empty: no keyboard shortcut
};

struct Menu {
    std::vector<MenuItem> items;
};

// A chosen menu item.
struct MenuEvent {
    std::string id;
};

using MenuEventHandler = std::function<void(const AppHandle&, const MenuEvent&)>;

struct TrayOptions {
    std::string id = "main";
    std::string tooltip;
    std::optional<Image> icon;
    // A monochrome glyph the desktop may tint.
    bool icon_is_template = false;
    std::optional<Menu> menu;
    MenuEventHandler on_menu_event;
};

}  // namespace framework
