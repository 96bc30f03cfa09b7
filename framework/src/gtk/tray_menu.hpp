#pragma once

// The tray's menu as the GTK tray builds it: the items in order, checked
// before anything is shown, and the way a chosen item reaches the handler.
//
// Thread safety: plain values; use on the main thread with the tray.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "framework/tray.hpp"

namespace framework::gtk {

class TrayMenuModel {
  public:
    // Fails when an item has no id or an id is used twice; no menu gives an
    // empty model.
    static Result<TrayMenuModel> create(const std::optional<Menu>& menu,
                                        std::function<void(const std::string&)> on_item);

    [[nodiscard]] const std::vector<MenuItem>& items() const { return m_items; }
    // The item at `index` was chosen: the handler gets its id.
    void choose(std::size_t index) const;

  private:
    std::vector<MenuItem> m_items;
    std::function<void(const std::string&)> m_on_item;
};

}  // namespace framework::gtk
