// Menu commands: a page builds menus, submenus and items, each a resource
// named on the wire as [rid, kind], and shows them as a context menu or in
// the tray. Chosen items call the page's handler with the item's id.

#include <algorithm>
#include <array>

#include "core/builtin/menus.hpp"

namespace framework::detail {

namespace {

// The kind names used on the wire, read in both directions by kind_from_name and kind_name. A new
// MenuKind needs a row here, or pages cannot name it and kind_name reports it as "MenuItem".
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> KIND_NAMES = {{
    {MenuKind::menu, "Menu"},
    {MenuKind::submenu, "Submenu"},
    {MenuKind::item, "MenuItem"},
    {MenuKind::check, "Check"},
    {MenuKind::icon, "Icon"},
    {MenuKind::predefined, "Predefined"},
}};

// The comparison is exact, so "Submenu" is found and "submenu" gives nullopt.
std::optional<MenuKind> kind_from_name(std::string_view name) {
    for (const auto& [kind, text] : KIND_NAMES)
        if (text == name)
            return kind;
    return std::nullopt;
}

bool is_container(MenuKind kind) {
    return kind == MenuKind::menu || kind == MenuKind::submenu;
}

// The counter is shared by the whole process and raised before use, so the first id is
// "brimly-menu-1" and numbers are not handed out again when a node goes away.
std::string next_item_id() {
    static std::uint64_t counter = 0;
    return "brimly-menu-" + std::to_string(++counter);
}

// A value that is not a string and a string that names no kind end in the same error. The string
// test guards the get call.
Result<MenuKind> kind_of(const Json& value, const CommandCall& call, std::string_view key) {
    if (value.is_string())
        if (auto kind = kind_from_name(value.get<std::string>()))
            return *kind;
    return fail(invalid_args_text(call, key, type_mismatch_text(value, "a menu kind")));
}

// [rid, kind] naming a node of that kind.
Result<std::shared_ptr<MenuNode>> node_ref(const CommandCall& call,
                                           const Json& value,
                                           std::string_view key) {
    // Checks the shape first, so the indexing below is valid: [7, "Submenu"] passes, while [7] or
    // ["7", "Submenu"] is refused before the table is asked.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_unsigned())
        return fail(invalid_args_text(call, key, type_mismatch_text(value, "[rid, kind]")));
    auto kind = kind_of(value[1], call, key);
    if (!kind)
        return fail(std::move(kind.error()));
    const auto rid = static_cast<ResourceId>(value[0].get<std::uint64_t>());
    auto node = ResourceTable::of(call).get<MenuNode>(rid);
    if (!node)
        return node;
    // The page must name the kind the node really has. A mismatch is answered as an invalid rid,
    // just as if the id named nothing.
    if ((*node)->kind != *kind)
        return fail(ResourceTable::invalid_rid_text(rid));
    return node;
}

// The node named by the `rid` and `kind` arguments.
Result<std::shared_ptr<MenuNode>> target(const CommandCall& call) {
    auto rid = required_arg<std::uint64_t>(call, "rid");
    if (!rid)
        return fail(std::move(rid.error()));
    auto kind = required_arg<Json>(call, "kind");
    if (!kind)
        return fail(std::move(kind.error()));
    // Rebuilds the wire pair from the two arguments so that node_ref does the lookup and the kind
    // check in one place.
    return node_ref(call, Json::array({*rid, *kind}), "rid");
}

// An error from target passes through unchanged; the kind is looked at only when a node was found.
Result<std::shared_ptr<MenuNode>> container(const CommandCall& call) {
    auto node = target(call);
    if (node && !is_container((*node)->kind))
        return fail("only menus and submenus hold items");
    return node;
}

// The `items` argument: one [rid, kind] or a list of them.
Result<std::vector<std::shared_ptr<MenuNode>>> items_arg(const CommandCall& call) {
    auto items = required_arg<Json>(call, "items");
    if (!items)
        return fail(std::move(items.error()));
    Json list = *items;
    // A single reference and a list of two both have size 2, so the first element decides. [3,
    // "Check"] starts with a number and is wrapped into a list of one; [[3, "Check"], [4, "Icon"]]
    // starts with an array and stays as it is. An empty list is accepted and gives no items.
    if (list.is_array() && list.size() == 2 && list[0].is_number())
        list = Json::array({list});
    if (!list.is_array())
        return fail(invalid_args_text(call, "items", type_mismatch_text(list, "a sequence")));
    std::vector<std::shared_ptr<MenuNode>> out;
    for (const Json& entry : list) {
        auto node = node_ref(call, entry, "items");
        if (!node)
            return fail(std::move(node.error()));
        // A top-level menu is refused here for `append`, `prepend` and `insert` alike. Since the
        // function returns on the first bad entry, those commands leave the target menu unchanged
        // in that case.
        if ((*node)->kind == MenuKind::menu)
            return fail("a menu cannot be an item; use a submenu");
        out.push_back(*node);
    }
    return out;
}

// `limit` itself is allowed and means the end: for a menu of three items, 0 to 3 are accepted and
// 4 fails.
Result<std::size_t> position_arg(const CommandCall& call, std::size_t limit) {
    auto position = required_arg<std::uint64_t>(call, "position");
    if (!position)
        return fail(std::move(position.error()));
    if (*position > limit)
        return fail("position " + std::to_string(*position) + " is past the end of the menu");
    return static_cast<std::size_t>(*position);
}

// Makes a node from `new`'s options; items must already exist.
Result<std::shared_ptr<MenuNode>> make_node(const CommandCall& call, MenuKind kind) {
    // The node is not in the resource table yet and has no rid from it. The `new` command adds it
    // after success, so an early return here just drops it.
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    // Handler numbers belong to the page that made them; deliver_menu_choice uses this label to
    // find that page again.
    node->webview = call.webview_label;
    auto options = optional_arg<Json>(call, "options");
    if (!options)
        return fail(std::move(options.error()));
    // Without options the object is empty, so the fields keep the defaults of MenuNode unless they
    // are filled in below.
    const Json opts = options->value_or(Json::object());
    if (!opts.is_object())
        return fail(invalid_args_text(call, "options", type_mismatch_text(opts, "a map")));
    // An absent or null field leaves `out` as it was, and another type is an error. `opts` is
    // const, where indexing a key that does not exist is not allowed, so the contains test has to
    // come first.
    auto text_field = [&](const char* name, std::string& out) -> Result<void> {
        if (!opts.contains(name) || opts[name].is_null())
            return {};
        if (!opts[name].is_string())
            return fail(
                invalid_args_text(call, "options", type_mismatch_text(opts[name], "a string")));
        out = opts[name].get<std::string>();
        return {};
    };
    auto bool_field = [&](const char* name, bool& out) -> Result<void> {
        if (!opts.contains(name) || opts[name].is_null())
            return {};
        if (!opts[name].is_boolean())
            return fail(
                invalid_args_text(call, "options", type_mismatch_text(opts[name], "a boolean")));
        out = opts[name].get<bool>();
        return {};
    };
    // The list is built before the loop starts, so the six fields are read in this order even if
    // one fails, and the first error in the list is the one returned. The option `item` fills
    // `predefined`.
    for (auto outcome :
         {text_field("id", node->id), text_field("text", node->text),
          text_field("accelerator", node->accelerator), text_field("item", node->predefined),
          bool_field("enabled", node->enabled), bool_field("checked", node->checked)})
        if (!outcome)
            return fail(std::move(outcome.error()));
    // Has to follow the field reading above, because an empty `predefined` is how a missing `item`
    // option shows.
    if (kind == MenuKind::predefined && node->predefined.empty())
        node->predefined = "Separator";
    // Replaces an empty id given by the page as well as a missing one, because a choice from the
    // native menu is traced back to its node by id.
    if (node->id.empty())
        node->id = next_item_id();
    // Here `icon` is a resource id. It must name an ImageResource in the table, otherwise the
    // whole command fails and no node is made.
    if (opts.contains("icon") && opts["icon"].is_number_unsigned()) {
        auto icon = ResourceTable::of(call).get<ImageResource>(
            static_cast<ResourceId>(opts["icon"].get<std::uint64_t>()));
        if (!icon)
            return fail(std::move(icon.error()));
        node->icon = *icon;
    }
    // The key alone is enough to refuse an item kind, even with an empty list. For menus and
    // submenus the order of the entries becomes the order of the items.
    if (opts.contains("items")) {
        if (!is_container(kind))
            return fail("only menus and submenus hold items");
        for (const Json& entry : opts["items"]) {
            auto item = node_ref(call, entry, "options");
            if (!item)
                return fail(std::move(item.error()));
            node->items.push_back(*item);
        }
    }
    // The two tests look first at the Result and then at the optional inside it. Without a number
    // the node has no handler of its own, and a choice of it goes to the handler of the menu it
    // was shown in.
    if (auto handler = optional_arg<std::uint64_t>(call, "handler"); handler && *handler)
        node->handler = **handler;
    return node;
}

// Gives the node in the [rid, kind] form that node_ref reads back. It goes in under the rid it
// already has, so references the page still holds name the same node.
Json ref_of(const CommandCall& call, const std::shared_ptr<MenuNode>& node) {
    // An item reached through its menu is a resource again, even if the page closed it.
    ResourceTable::of(call).keep(node->rid, node);
    return Json::array({node->rid, std::string(kind_name(node->kind))});
}

// Searches depth first, testing an item before the items inside it, so with duplicate ids the
// first in that order wins. The id of `menu` itself is not compared.
std::shared_ptr<MenuNode> find_by_id(const MenuNode& menu, std::string_view id) {
    for (const auto& item : menu.items) {
        if (item->id == id)
            return item;
        if (auto inner = find_by_id(*item, id))
            return inner;
    }
    return nullptr;
}

// Unlike make_node, this puts the node into the table at once and sets neither a webview nor a
// handler.
std::shared_ptr<MenuNode> new_node(ResourceTable& table,
                                   MenuKind kind,
                                   std::string text,
                                   std::string predefined = {}) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    node->text = std::move(text);
    node->predefined = std::move(predefined);
    node->id = next_item_id();
    node->rid = table.add(node);
    return node;
}

// The usual menus of a desktop window.
std::shared_ptr<MenuNode> default_menu(ResourceTable& table, const std::string& app_name) {
    auto menu = new_node(table, MenuKind::menu, "");
    // Each string serves as both the text and the predefined action: "Copy" gives an item with
    // text "Copy" and `predefined` "Copy". The four calls below make 4 submenus and 15 items, so
    // with the menu itself one call adds 20 resources to the table.
    auto submenu = [&](std::string text, std::vector<std::string> items) {
        auto sub = new_node(table, MenuKind::submenu, std::move(text));
        for (std::string& item : items)
            sub->items.push_back(new_node(table, MenuKind::predefined, item, item));
        menu->items.push_back(sub);
    };
    submenu(app_name, {"About", "Separator", "Quit"});
    submenu("File", {"CloseWindow"});
    submenu("Edit", {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"});
    submenu("Window", {"Minimize", "Maximize", "Separator", "CloseWindow"});
    return menu;
}

// Registers a command for a node of any kind. `body` gets a plain reference, which holds because
// `node` keeps its share until the command has answered.
template <typename Body>
void add_node_command(CommandRegistry& registry, std::string_view name, Body body) {
    registry.add("menu", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto node = target(call);
                     if (!node)
                         return fail(std::move(node.error()));
                     return body(call, **node);
                 }));
}

// Like add_node_command, but for menus and submenus only. It hands over the shared pointer rather
// than a reference, so that `popup` can hold on to the menu after the call is over.
template <typename Body>
void add_container_command(CommandRegistry& registry, std::string_view name, Body body) {
    registry.add("menu", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto node = container(call);
                     if (!node)
                         return fail(std::move(node.error()));
                     return body(call, *node);
                 }));
}

// Sets the menu of the window named by `window` (else the caller's); answers the one it replaced.
Result<Json> set_window_menu(const CommandCall& call, const std::shared_ptr<MenuNode>& menu) {
    auto label = optional_arg<std::string>(call, "window");
    if (!label)
        return fail(std::move(label.error()));
    // The `window` argument comes first, then the caller's window, then its webview label. The
    // label is only a key here; no window is looked up.
    const std::string window = label->value_or(call.window_label.value_or(call.webview_label));
    auto& table = ResourceTable::of(call);
    Json previous = nullptr;
    // The table remembers rids, not nodes. If the old rid no longer resolves, the answer is null,
    // the same as when no menu was set. The old entry has to be read before it is overwritten
    // below.
    if (auto found = table.window_menus.find(window); found != table.window_menus.end()) {
        if (auto old = table.get<MenuNode>(found->second))
            previous = ref_of(call, *old);
    }
    table.window_menus[window] = menu->rid;
    return previous;
}

}  // namespace

// The reverse of kind_from_name. The return after the loop covers a kind without a row in
// KIND_NAMES.
std::string_view kind_name(MenuKind kind) {
    for (const auto& [k, text] : KIND_NAMES)
        if (k == kind)
            return text;
    return "MenuItem";
}

// Builds one flat list in depth-first order. Items keep their ids, which is how
// deliver_menu_choice finds the node again in the tree. For a submenu holding Undo, Separator and
// Cut, the list gets Undo and Cut.
Menu to_native_menu(const MenuNode& menu) {
    Menu out;
    for (const auto& item : menu.items) {
        switch (item->kind) {
            case MenuKind::submenu: {
                // A flat native menu: a submenu's items follow its title's separator.
                Menu inner = to_native_menu(*item);
                out.items.insert(out.items.end(), inner.items.begin(), inner.items.end());
                break;
            }
            case MenuKind::predefined:
                // Separators add no entry. Other predefined items show their own text, or the name
                // of the action when the text is empty.
                if (item->predefined != "Separator")
                    out.items.push_back({item->id,
                                         item->text.empty() ? item->predefined : item->text,
                                         item->enabled, item->accelerator});
                break;
            default:
                // Only the id, text, enabled flag and accelerator are passed on; the checked state
                // and the icon stay in the MenuNode.
                out.items.push_back({item->id, item->text, item->enabled, item->accelerator});
        }
    }
    return out;
}

void deliver_menu_choice(const AppHandle& app, const MenuNode& menu, const std::string& item_id) {
    // The menu's own id stands for the menu as a whole, so no item is searched for and the menu's
    // handler is used.
    auto chosen = item_id == menu.id ? nullptr : find_by_id(menu, item_id);
    // An item's own handler wins over the one of the menu. Handler and webview label are both read
    // from `source`, as the number means something only in the page that registered it. Handlers
    // of submenus in between are not asked.
    const MenuNode& source = chosen && chosen->handler ? *chosen : menu;
    // Comes before the handler test, so a check item flips even when nobody listens, and
    // `is_checked` already gives the new state when the page handles the event.
    if (chosen && chosen->kind == MenuKind::check)
        chosen->checked = !chosen->checked;
    if (!source.handler)
        return;
    // If the window is gone, the choice is dropped. Dumping the id as JSON adds the quotes and
    // escapes a script string needs: an id like a"b is written as "a\"b".
    if (auto window = app.get_window(source.webview))
        (void)window->eval("window.__BRIMLY_INTERNALS__.dispatchEvent(" +
                           std::to_string(*source.handler) + "," + Json(item_id).dump() + ");");
}

void register_menu_commands(CommandRegistry& registry) {
    registry.add("menu", "new", answering([](const CommandCall& call) -> Result<Json> {
                     auto kind_value = required_arg<Json>(call, "kind");
                     if (!kind_value)
                         return fail(std::move(kind_value.error()));
                     auto kind = kind_of(*kind_value, call, "kind");
                     if (!kind)
                         return fail(std::move(kind.error()));
                     // The node is built completely before it is added, so a failed `new` leaves
                     // nothing in the table. The rid is then stored in the node itself, where
                     // ref_of and the commands that set a menu read it.
                     auto node = make_node(call, *kind);
                     if (!node)
                         return fail(std::move(node.error()));
                     (*node)->rid = ResourceTable::of(call).add(*node);
                     // The second element is the item id, not the kind as in a node reference: the
                     // page already knows the kind but may not know a generated id.
                     return Json::array({(*node)->rid, (*node)->id});
                 }));
    registry.add("menu", "create_default", answering([](const CommandCall& call) -> Result<Json> {
                     auto menu =
                         default_menu(ResourceTable::of(call), call.app.context().package.name);
                     return Json::array({menu->rid, menu->id});
                 }));

    // Shared by `append`, `prepend` and `insert`; `position` must not exceed the number of items.
    // The arguments are read in full before the list changes, and their order is kept: prepending
    // C and D to A and B gives C, D, A, B.
    auto insert_at = [](const CommandCall& call, MenuNode& menu,
                        std::size_t position) -> Result<Json> {
        auto items = items_arg(call);
        if (!items)
            return fail(std::move(items.error()));
        menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position),
                          items->begin(), items->end());
        return Json(nullptr);
    };
    add_container_command(
        registry, "append",
        [insert_at](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) {
            return insert_at(call, *menu, menu->items.size());
        });
    add_container_command(
        registry, "prepend",
        [insert_at](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) {
            return insert_at(call, *menu, 0);
        });
    add_container_command(registry, "insert",
                          [insert_at](const CommandCall& call,
                                      const std::shared_ptr<MenuNode>& menu) -> Result<Json> {
                              // A position equal to the size passes and does the same as `append`.
                              auto position = position_arg(call, menu->items.size());
                              if (!position)
                                  return fail(std::move(position.error()));
                              return insert_at(call, *menu, *position);
                          });
    add_container_command(
        registry, "remove",
        [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) -> Result<Json> {
            auto item = required_arg<Json>(call, "item");
            if (!item)
                return fail(std::move(item.error()));
            auto node = node_ref(call, *item, "item");
            if (!node)
                return fail(std::move(node.error()));
            // Compares pointers, so it takes out every place where this very node appears directly
            // in the menu, but does not look into submenus. If the node is not there, nothing
            // changes and the answer is still null. The node stays a resource.
            std::erase(menu->items, *node);
            return Json(nullptr);
        });
    add_container_command(
        registry, "remove_at",
        [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) -> Result<Json> {
            auto position = required_arg<std::uint64_t>(call, "position");
            if (!position)
                return fail(std::move(position.error()));
            // A position past the end is answered with null and is no error, unlike in `insert`.
            // With two items, position 2 already falls here.
            if (*position >= menu->items.size())
                return Json(nullptr);
            // The copy keeps the node alive after the erase, so that ref_of can still answer with
            // it.
            auto removed = menu->items[*position];
            menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(*position));
            return ref_of(call, removed);
        });
    add_container_command(registry, "items",
                          [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) {
                              // Lists direct items only; a submenu appears as one reference, whose
                              // own items the page asks for separately.
                              Json list = Json::array();
                              for (const auto& item : menu->items)
                                  list.push_back(ref_of(call, item));
                              return Result<Json>(list);
                          });
    add_container_command(
        registry, "get",
        [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) -> Result<Json> {
            auto id = required_arg<std::string>(call, "id");
            if (!id)
                return fail(std::move(id.error()));
            // Unlike `items` and `remove`, this also reaches items inside submenus.
            auto found = find_by_id(*menu, *id);
            return found ? ref_of(call, found) : Json(nullptr);
        });
    add_container_command(
        registry, "popup",
        [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) -> Result<Json> {
            auto label = optional_arg<std::string>(call, "window");
            if (!label)
                return fail(std::move(label.error()));
            const std::string window =
                label->value_or(call.window_label.value_or(call.webview_label));
            // The backend may keep the handler as long as the app: hold the app weakly.
            std::weak_ptr<detail::AppCore> core = call.app.core();
            // Holds the menu strongly, so its tree lives as long as the backend keeps the handler,
            // even if the page closes the resource. Once the app is gone, lock gives null and the
            // choice is ignored.
            auto on_choice = [core, menu](const std::string& id) {
                if (auto app = core.lock())
                    deliver_menu_choice(AppHandle(app), *menu, id);
            };
            // The native menu is a copy made at this moment, so later edits do not change what is
            // shown. A choice is looked up in the live tree instead, and an item removed in the
            // meantime falls back to the menu's handler.
            return to_json(on_backend_window<void>(call, window, [&](BackendWindow& w) {
                return w.popup_menu(to_native_menu(*menu), on_choice);
            }));
        });
    add_container_command(registry, "set_as_app_menu",
                          [](const CommandCall& call, const std::shared_ptr<MenuNode>& menu) {
                              auto& table = ResourceTable::of(call);
                              // One app menu per resource table, while set_window_menu keeps one
                              // per window label. The old menu is turned into a reference before
                              // the new rid replaces it, and stays null if its rid no longer
                              // resolves.
                              Json previous = nullptr;
                              if (table.app_menu)
                                  if (auto old = table.get<MenuNode>(*table.app_menu))
                                      previous = ref_of(call, *old);
                              table.app_menu = menu->rid;
                              return Result<Json>(previous);
                          });
    add_container_command(registry, "set_as_window_menu", &set_window_menu);
    // macOS application-menu roles: no meaning here.
    add_container_command(registry, "set_as_windows_menu_for_nsapp",
                          [](const CommandCall&, const std::shared_ptr<MenuNode>&) {
                              return Result<Json>(Json(nullptr));
                          });
    add_container_command(registry, "set_as_help_menu_for_nsapp",
                          [](const CommandCall&, const std::shared_ptr<MenuNode>&) {
                              return Result<Json>(Json(nullptr));
                          });

    add_node_command(registry, "text", [](const CommandCall&, const MenuNode& node) {
        return Result<Json>(Json(node.text));
    });
    add_node_command(registry, "set_text",
                     [](const CommandCall& call, MenuNode& node) -> Result<Json> {
                         auto text = required_arg<std::string>(call, "text");
                         if (!text)
                             return fail(std::move(text.error()));
                         // Changes the shared node in place, so every menu that holds it gives the
                         // new text the next time it is converted by to_native_menu.
                         node.text = *text;
                         return Json(nullptr);
                     });
    add_node_command(registry, "is_enabled", [](const CommandCall&, const MenuNode& node) {
        return Result<Json>(Json(node.enabled));
    });
    add_node_command(registry, "set_enabled",
                     [](const CommandCall& call, MenuNode& node) -> Result<Json> {
                         auto enabled = required_arg<bool>(call, "enabled");
                         if (!enabled)
                             return fail(std::move(enabled.error()));
                         node.enabled = *enabled;
                         return Json(nullptr);
                     });
    add_node_command(registry, "set_accelerator",
                     [](const CommandCall& call, MenuNode& node) -> Result<Json> {
                         auto accelerator = optional_arg<std::string>(call, "accelerator");
                         if (!accelerator)
                             return fail(std::move(accelerator.error()));
                         // Calling without an accelerator is valid and clears the current one.
                         node.accelerator = accelerator->value_or("");
                         return Json(nullptr);
                     });
    add_node_command(registry, "is_checked",
                     [](const CommandCall&, const MenuNode& node) -> Result<Json> {
                         if (node.kind != MenuKind::check)
                             return fail("only check items have a checked state");
                         return Json(node.checked);
                     });
    add_node_command(registry, "set_checked",
                     [](const CommandCall& call, MenuNode& node) -> Result<Json> {
                         // The kind is tested before the argument is read, so a node of another
                         // kind gets this error even when `checked` is missing too.
                         if (node.kind != MenuKind::check)
                             return fail("only check items have a checked state");
                         auto checked = required_arg<bool>(call, "checked");
                         if (!checked)
                             return fail(std::move(checked.error()));
                         node.checked = *checked;
                         return Json(nullptr);
                     });
    add_node_command(registry, "set_icon",
                     [](const CommandCall& call, MenuNode& node) -> Result<Json> {
                         // The restriction applies to this command only; make_node accepts an
                         // `icon` option for other kinds as well.
                         if (node.kind != MenuKind::icon)
                             return fail("only icon items have an icon");
                         auto icon = image_arg(call, "icon");
                         if (!icon)
                             return fail(std::move(icon.error()));
                         node.icon = *icon;
                         return Json(nullptr);
                     });
}

}  // namespace framework::detail
