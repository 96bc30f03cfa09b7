/*
 * Copies a menu into a list whose ids are all present and distinct, so a choice by index leads to
 * exactly one id.
 */
#include "gtk/tray_menu.hpp"

#include <set>

namespace framework::gtk {

Result<TrayMenuModel> TrayMenuModel::create(const std::optional<Menu>& menu,
                                            std::function<void(const std::string&)> on_item) {
    TrayMenuModel model;
    model.m_on_item = std::move(on_item);
    if (!menu)
        return model;
    std::set<std::string> ids;
    for (const MenuItem& item : menu->items) {
        if (item.id.empty())
            return fail("a menu item needs an id");
        if (!ids.insert(item.id).second)
            return fail("the menu item id \"" + item.id + "\" is used twice");
        model.m_items.push_back(item);
    }
    return model;
}

// An index past the end, a disabled item or an empty handler makes the choice a no-op.
void TrayMenuModel::choose(std::size_t index) const {
    if (index < m_items.size() && m_items[index].enabled && m_on_item)
        m_on_item(m_items[index].id);
}

}  // namespace framework::gtk
