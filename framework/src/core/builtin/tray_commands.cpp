// Tray commands: tray icons a page makes, each a resource, found again by id.

#include "core/builtin/menus.hpp"

namespace framework::detail {

// Makes tray icons for a page and changes them afterwards. make_tray checks the options, has the
// backend create the icon, and then stores the result in the ResourceTable under a number, with
// the id remembered in the table's `trays` map. Later commands go through add_tray_command, which
// finds the tray by number and hands it to a small body that updates this record and the backend
// tray. A page may close a tray by number without touching `trays`, so an id found there must
// still be checked against the table.
struct TrayResource {
    std::string id;
    // Empty while make_tray is still working and filled before the resource enters the table, so
    // the commands can use it without a null test.
    std::unique_ptr<BackendTray> tray;
    // Kept alive while the tray shows them.
    std::shared_ptr<ImageResource> icon;
    // The click handler looks up the chosen item here, so it must be the same menu that the
    // backend tray was given.
    std::shared_ptr<MenuNode> menu;
    bool icon_is_template = false;
    bool menu_on_left_click = true;
    std::string temp_dir;
};

namespace {

// The `menu` argument: [rid, kind] of a menu, or nothing.
Result<std::shared_ptr<MenuNode>> menu_arg(const CommandCall& call, const Json& value) {
    // Null means no menu and is a success, which is how set_menu takes a menu away.
    if (value.is_null())
        return std::shared_ptr<MenuNode>();
    // The array must have two entries and start with a non-negative whole number. The kind has to
    // be present but is not read; the table lookup itself fails if the number belongs to an image
    // or a tray.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_unsigned())
        return fail(invalid_args_text(call, "menu", type_mismatch_text(value, "[rid, kind]")));
    return ResourceTable::of(call).get<MenuNode>(
        static_cast<ResourceId>(value[0].get<std::uint64_t>()));
}

// A missing option and one of the wrong type both read as empty text, so a bad value here doesn't
// fail the command.
std::string text_option(const Json& options, const char* name) {
    auto found = options.find(name);
    return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// As with text_option, a value that isn't a boolean gives the fallback and no error.
bool bool_option(const Json& options, const char* name, bool fallback) {
    auto found = options.find(name);
    return found != options.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// Turns the null pointer for "no menu" into an empty optional, the form the backend takes;
// otherwise the menu is flattened by to_native_menu.
std::optional<Menu> native_menu(const std::shared_ptr<MenuNode>& menu) {
    if (!menu)
        return std::nullopt;
    return to_native_menu(*menu);
}

std::optional<Image> native_icon(const std::shared_ptr<ImageResource>& icon) {
    if (!icon)
        return std::nullopt;
    return icon->view();
}

// Wraps the handlers that act on an existing tray. The local shared pointer keeps the tray alive
// while the body holds a plain reference to it, even if its table entry should go in the meantime.
template <typename Body>
void add_tray_command(CommandRegistry& registry, std::string_view name, Body body) {
    registry.add("tray", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto rid = rid_arg(call);
                     if (!rid)
                         return fail(std::move(rid.error()));
                     auto tray = ResourceTable::of(call).get<TrayResource>(*rid);
                     if (!tray)
                         return fail(std::move(tray.error()));
                     return body(call, **tray);
                 }));
}

// Options are checked before the backend is asked for anything, and the table is changed last. A
// failure on the way therefore leaves neither a number nor an id behind.
Result<Json> make_tray(const CommandCall& call) {
    auto options = optional_arg<Json>(call, "options");
    if (!options)
        return fail(std::move(options.error()));
    // Leaving out `options` is the same as passing an empty object: a made-up id, no icon and no
    // menu.
    const Json opts = options->value_or(Json::object());
    if (!opts.is_object())
        return fail(invalid_args_text(call, "options", type_mismatch_text(opts, "a map")));
    auto& table = ResourceTable::of(call);
    auto resource = std::make_shared<TrayResource>();
    resource->id = text_option(opts, "id");
    // Counts the remembered ids, including those of trays closed by number: with two in the map
    // the new id is "tray-3". It goes through the same duplicate test as an id from the page.
    if (resource->id.empty())
        resource->id = "tray-" + std::to_string(table.trays.size() + 1);
    // A tray the page closed by its number frees its id.
    if (auto taken = table.trays.find(resource->id);
        taken != table.trays.end() && table.get<TrayResource>(taken->second))
        return fail("a tray icon with the id `" + resource->id + "` exists already");
    // An icon that isn't given as a number is passed over and the tray starts without one, but a
    // number that names no image fails the command.
    if (opts.contains("icon") && opts["icon"].is_number_unsigned()) {
        auto icon =
            table.get<ImageResource>(static_cast<ResourceId>(opts["icon"].get<std::uint64_t>()));
        if (!icon)
            return fail(std::move(icon.error()));
        resource->icon = *icon;
    }
    if (opts.contains("menu")) {
        auto menu = menu_arg(call, opts["menu"]);
        if (!menu)
            return fail(std::move(menu.error()));
        resource->menu = *menu;
    }
    resource->icon_is_template = bool_option(opts, "iconAsTemplate", false);
    resource->menu_on_left_click = bool_option(opts, "showMenuOnLeftClick", true);

    // The config repeats what the resource holds, because the backend gets its own description
    // while the resource keeps the shared image and menu.
    BackendTrayConfig config;
    config.id = resource->id;
    config.tooltip = text_option(opts, "tooltip");
    config.icon = native_icon(resource->icon);
    config.icon_is_template = resource->icon_is_template;
    config.menu = native_menu(resource->menu);
    // The handler ends up with the backend tray, which this resource owns. A strong pointer would
    // close a circle and keep the tray alive after its number is closed.
    std::weak_ptr<TrayResource> weak = resource;
    // The tray lives in the app's own state: holding the app strongly here
    // would keep both alive for ever.
    std::weak_ptr<detail::AppCore> core = call.app.core();
    // The menu is read when an item is chosen, not when the tray is made, so a menu put in later
    // by set_menu is the one searched. If the application or the tray is gone, or the tray has no
    // menu, the choice is dropped.
    config.on_menu_item = [core, weak](const std::string& item_id) {
        auto app = core.lock();
        if (auto tray = weak.lock(); app && tray && tray->menu)
            deliver_menu_choice(AppHandle(app), *tray->menu, item_id);
    };
    auto& backend = call.app.core()->backend();
    auto tray = post_and_wait(backend, [&] { return backend.create_tray(std::move(config)); });
    // There are two layers of failure: the outer result tells whether the call reached the
    // backend, the inner one whether the backend could make the tray.
    if (!tray)
        return fail(std::move(tray.error()));
    if (!*tray)
        return fail(std::move(tray->error()));
    resource->tray = std::move(**tray);
    // The title is set on the finished tray. Its result is dropped on purpose, so a title that
    // can't be shown doesn't undo the creation.
    if (const std::string title = text_option(opts, "title"); !title.empty())
        (void)resource->tray->set_title(title);
    const ResourceId rid = table.add(resource);
    // Assigning, not inserting, matters here: the id may still point to the number of a closed
    // tray, and that entry must be replaced.
    table.trays[resource->id] = rid;
    // The id goes back along with the number so that the page learns an id made up here.
    return Json::array({rid, resource->id});
}

}  // namespace

void register_tray_commands(CommandRegistry& registry) {
    registry.add("tray", "new", answering(&make_tray));
    registry.add("tray", "get_by_id", answering([](const CommandCall& call) -> Result<Json> {
                     auto id = required_arg<std::string>(call, "id");
                     if (!id)
                         return fail(std::move(id.error()));
                     auto& table = ResourceTable::of(call);
                     auto found = table.trays.find(*id);
                     // An unknown id and the id of a tray already closed by number both answer
                     // null, not an error.
                     if (found == table.trays.end() || !table.get<TrayResource>(found->second))
                         return Json(nullptr);
                     return Json(found->second);
                 }));
    registry.add("tray", "remove_by_id", answering([](const CommandCall& call) -> Result<Json> {
                     auto id = required_arg<std::string>(call, "id");
                     if (!id)
                         return fail(std::move(id.error()));
                     auto& table = ResourceTable::of(call);
                     if (auto found = table.trays.find(*id); found != table.trays.end()) {
                         // The number is read from the entry before the entry is erased, since
                         // erasing makes `found` invalid. Removing an id that isn't there is a
                         // success too.
                         table.close(found->second);
                         table.trays.erase(found);
                     }
                     return Json(nullptr);
                 }));
    add_tray_command(registry, "set_icon",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         // Without an icon argument this yields a null pointer, and native_icon
                         // then tells the backend to show none.
                         auto icon = image_arg(call, "icon");
                         if (!icon)
                             return fail(std::move(icon.error()));
                         tray.icon = *icon;
                         return to_json(tray.tray->set_icon(native_icon(tray.icon)));
                     });
    add_tray_command(registry, "set_icon_with_as_template",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto icon = image_arg(call, "icon");
                         if (!icon)
                             return fail(std::move(icon.error()));
                         // Both arguments are read before any field changes, so a missing flag
                         // leaves the old icon in place.
                         auto as_template = required_arg<bool>(call, "asTemplate");
                         if (!as_template)
                             return fail(std::move(as_template.error()));
                         tray.icon = *icon;
                         tray.icon_is_template = *as_template;
                         return to_json(tray.tray->set_icon(native_icon(tray.icon)));
                     });
    // The desktop draws tray icons as it likes; the flag is kept, nothing changes.
    add_tray_command(registry, "set_icon_as_template",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto as_template = required_arg<bool>(call, "asTemplate");
                         if (!as_template)
                             return fail(std::move(as_template.error()));
                         tray.icon_is_template = *as_template;
                         return Json(nullptr);
                     });
    add_tray_command(registry, "set_menu",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto value = optional_arg<Json>(call, "menu");
                         if (!value)
                             return fail(std::move(value.error()));
                         // A missing argument and an explicit null come to the same thing: the
                         // tray loses its menu.
                         auto menu = menu_arg(call, value->value_or(Json(nullptr)));
                         if (!menu)
                             return fail(std::move(menu.error()));
                         // Stored as well as sent, because on_menu_item searches this field; with
                         // the old menu left here, choices from the new one would be looked up in
                         // the wrong place.
                         tray.menu = *menu;
                         return to_json(tray.tray->set_menu(native_menu(tray.menu)));
                     });
    add_tray_command(registry, "set_tooltip",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto tooltip = optional_arg<std::string>(call, "tooltip");
                         if (!tooltip)
                             return fail(std::move(tooltip.error()));
                         // A missing tooltip is sent as empty text, which replaces the earlier
                         // one.
                         return to_json(tray.tray->set_tooltip(tooltip->value_or("")));
                     });
    add_tray_command(registry, "set_title",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto title = optional_arg<std::string>(call, "title");
                         if (!title)
                             return fail(std::move(title.error()));
                         // As with the tooltip, a missing title becomes empty text.
                         return to_json(tray.tray->set_title(title->value_or("")));
                     });
    add_tray_command(registry, "set_visible",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto visible = required_arg<bool>(call, "visible");
                         if (!visible)
                             return fail(std::move(visible.error()));
                         return to_json(tray.tray->set_visible(*visible));
                     });
    // Icons go to the indicator service as pixels, so no temporary files are written.
    add_tray_command(registry, "set_temp_dir_path",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto path = optional_arg<std::string>(call, "path");
                         if (!path)
                             return fail(std::move(path.error()));
                         // Only remembered in the record; leaving the path out clears it.
                         tray.temp_dir = path->value_or("");
                         return Json(nullptr);
                     });
    // AppIndicator menus open on any click.
    add_tray_command(registry, "set_show_menu_on_left_click",
                     [](const CommandCall& call, TrayResource& tray) -> Result<Json> {
                         auto on_left = required_arg<bool>(call, "onLeft");
                         if (!on_left)
                             return fail(std::move(on_left.error()));
                         tray.menu_on_left_click = *on_left;
                         return Json(nullptr);
                     });
}

}  // namespace framework::detail
