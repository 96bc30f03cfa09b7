#pragma once

// Objects a page made through the framework's commands (images, menus and
// their items, tray icons), held by number until the page closes them.
//
// Main thread only (the commands that use it are synchronous).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/builtin/common.hpp"

namespace framework::detail {

using ResourceId = std::uint32_t;

struct ImageResource {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] Image view() const { return Image{rgba, width, height}; }
};

enum class MenuKind { menu, submenu, item, check, icon, predefined };

// A page's menu, submenu or item.
struct MenuNode {
    ResourceId rid = 0;
    MenuKind kind = MenuKind::item;
    std::string id;
    std::string text;
    bool enabled = true;
    std::string accelerator;
    bool checked = false;
    std::shared_ptr<ImageResource> icon;
    // For predefined items: "Separator", "Copy", "Paste", ...
    std::string predefined;
    std::vector<std::shared_ptr<MenuNode>> items;
    // The page's callback for a chosen item, in the webview that made it.
    std::optional<std::uint64_t> handler;
    std::string webview;
};

struct TrayResource;

using Resource = std::variant<std::shared_ptr<ImageResource>,
                              std::shared_ptr<MenuNode>,
                              std::shared_ptr<TrayResource>>;

class ResourceTable {
  public:
    // The table of the running application (made on first use).
    static ResourceTable& of(const CommandCall& call);

    ResourceId add(Resource resource);
    // Puts a resource back under its own number (an item reached through its menu).
    void keep(ResourceId rid, Resource resource) {
        m_resources.try_emplace(rid, std::move(resource));
    }
    bool close(ResourceId rid) { return m_resources.erase(rid) > 0; }

    template <typename T>
    Result<std::shared_ptr<T>> get(ResourceId rid) const {
        auto found = m_resources.find(rid);
        if (found != m_resources.end())
            if (auto* value = std::get_if<std::shared_ptr<T>>(&found->second))
                return *value;
        return fail(invalid_rid_text(rid));
    }

    // Page-made tray icons by their id.
    std::map<std::string, ResourceId, std::less<>> trays;
    // The menu set as the application's, and each window's.
    std::optional<ResourceId> app_menu;
    std::map<std::string, ResourceId, std::less<>> window_menus;

    static std::string invalid_rid_text(ResourceId rid) {
        return "resource id " + std::to_string(rid) + " is invalid";
    }

  private:
    ResourceId m_next = 1;
    std::map<ResourceId, Resource> m_resources;
};

// The `rid` argument.
Result<ResourceId> rid_arg(const CommandCall& call, std::string_view key = "rid");
// An image argument: the number of an image resource, or nothing.
Result<std::shared_ptr<ImageResource>> image_arg(const CommandCall& call, std::string_view key);

void register_image_commands(CommandRegistry& registry);
void register_menu_commands(CommandRegistry& registry);
void register_tray_commands(CommandRegistry& registry);

}  // namespace framework::detail
