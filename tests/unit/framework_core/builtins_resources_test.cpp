// Images, menus and tray icons made by a page, and closing them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "builtins_fixture.hpp"

namespace framework {
namespace {

using fake::FakeAnswer;
using testing::call_from_main;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Puts the plugin prefix before each command: "image" with "new" becomes "plugin:image|new", the
// form in which grants are written.
std::vector<std::string> all_of(const char* plugin, std::initializer_list<const char*> commands) {
    std::vector<std::string> keys;
    for (const char* command : commands)
        keys.push_back(std::string("plugin:") + plugin + "|" + command);
    return keys;
}

std::vector<std::string> resource_grants() {
    auto keys = all_of("image", {"new", "from_bytes", "from_path", "rgba", "size"});
    for (auto& key : all_of("menu", {"new",
                                     "append",
                                     "prepend",
                                     "insert",
                                     "remove",
                                     "remove_at",
                                     "items",
                                     "get",
                                     "popup",
                                     "create_default",
                                     "text",
                                     "set_text",
                                     "is_enabled",
                                     "set_enabled",
                                     "is_checked",
                                     "set_checked",
                                     "set_accelerator",
                                     "set_icon",
                                     "set_as_help_menu_for_nsapp",
                                     "set_as_window_menu"}))
        keys.push_back(key);
    for (auto& key : all_of(
             "tray", {"new", "get_by_id", "remove_by_id", "set_menu", "set_tooltip", "set_icon"}))
        keys.push_back(key);
    // One close command serves the resources of all plugins, here images and tray icons, so it has
    // a plugin name of its own.
    keys.push_back("plugin:resources|close");
    return keys;
}

// Every test starts its own application, so resource ids and tray ids from one test mean nothing
// in another.
class Resources : public ::testing::Test {
  protected:
    void SetUp() override {
        app = testing::start_with_main(resource_grants());
        ASSERT_TRUE(app);
    }
    FakeAnswer call(const std::string& command, Json payload = Json::object()) {
        return call_from_main(*app, command, std::move(payload));
    }
    // [rid, id] of a new menu object.
    Json make(const char* kind, Json options = Json::object()) {
        // All menu objects share handler 9, the page callback that the tray test later expects to
        // be called when an item is chosen.
        auto made = call("plugin:menu|new", {{"kind", kind}, {"options", options}, {"handler", 9}});
        EXPECT_TRUE(made) << made.error();
        return made ? *made : Json();
    }
    std::unique_ptr<fake::FakeApp> app;
};

TEST_F(Resources, ImageFromPixelsUntilClosed) {
    // Two pixels of four channels each: 2 x 1 x 4 = 8 values. With width 3 the same data would
    // need 12, so that call is refused.
    const std::vector<int> pixels = {255, 0, 0, 255, 0, 255, 0, 128};
    auto rid = call("plugin:image|new", {{"rgba", pixels}, {"width", 2}, {"height", 1}});
    ASSERT_TRUE(rid) << rid.error();
    EXPECT_EQ(call("plugin:image|size", {{"rid", *rid}}),
              FakeAnswer(Json{{"width", 2}, {"height", 1}}));
    EXPECT_EQ(call("plugin:image|rgba", {{"rid", *rid}}), FakeAnswer(Json(pixels)));
    EXPECT_EQ(call("plugin:image|new", {{"rgba", pixels}, {"width", 3}, {"height", 1}}),
              FakeAnswer(fail("the image's pixels do not match its size")));
    EXPECT_EQ(call("plugin:resources|close", {{"rid", *rid}}), FakeAnswer(Json(nullptr)));
    // After the close, the id is unknown to every command: reading the size and closing a second
    // time both give this same error.
    const std::string gone = "resource id " + rid->dump() + " is invalid";
    EXPECT_EQ(call("plugin:image|size", {{"rid", *rid}}), FakeAnswer(fail(gone)));
    EXPECT_EQ(call("plugin:resources|close", {{"rid", *rid}}), FakeAnswer(fail(gone)));
    EXPECT_EQ(call("plugin:image|from_path", {{"path", "/nonexistent/icon.png"}}),
              FakeAnswer(fail("cannot read the image file `/nonexistent/icon.png`")));
}

TEST_F(Resources, MenuModel) {
    Json menu = make("Menu");
    Json open = make("MenuItem", {{"id", "open"}, {"text", "Open"}});
    Json check = make("Check", {{"id", "wrap"}, {"text", "Wrap"}, {"checked", true}});
    // Creating an object answers [rid, id], but commands that take or return items use [rid,
    // kind]. These references convert one into the other; passing what make() returned would put
    // the id where the kind belongs.
    const Json menu_ref = {menu[0], "Menu"};
    const Json open_ref = {open[0], "MenuItem"};
    const Json check_ref = {check[0], "Check"};
    EXPECT_EQ(open[1], "open");

    // The items argument may be a single reference, as here, or an array of references, as in the
    // prepend below.
    ASSERT_TRUE(
        call("plugin:menu|append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", open_ref}}));
    ASSERT_TRUE(call("plugin:menu|prepend",
                     {{"rid", menu[0]}, {"kind", "Menu"}, {"items", Json::array({check_ref})}}));
    // The check item was added second but comes first, because it was prepended.
    EXPECT_EQ(call("plugin:menu|items", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(Json::array({check_ref, open_ref})));
    EXPECT_EQ(call("plugin:menu|get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "open"}}),
              FakeAnswer(open_ref));
    // An id that is not in the menu answers null and is not an error.
    EXPECT_EQ(call("plugin:menu|get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "none"}}),
              FakeAnswer(Json(nullptr)));

    ASSERT_TRUE(
        call("plugin:menu|set_text", {{"rid", open[0]}, {"kind", "MenuItem"}, {"text", "Open…"}}));
    EXPECT_EQ(call("plugin:menu|text", {{"rid", open[0]}, {"kind", "MenuItem"}}),
              FakeAnswer(Json("Open…")));
    ASSERT_TRUE(call("plugin:menu|set_enabled",
                     {{"rid", open[0]}, {"kind", "MenuItem"}, {"enabled", false}}));
    EXPECT_EQ(call("plugin:menu|is_enabled", {{"rid", open[0]}, {"kind", "MenuItem"}}),
              FakeAnswer(Json(false)));
    EXPECT_EQ(call("plugin:menu|is_checked", {{"rid", check[0]}, {"kind", "Check"}}),
              FakeAnswer(Json(true)));
    // The resource is valid and its kind matches, so the failure is about the operation itself. A
    // mismatched kind, tested next, fails earlier, at the lookup.
    EXPECT_EQ(call("plugin:menu|is_checked", {{"rid", open[0]}, {"kind", "MenuItem"}}),
              FakeAnswer(fail("only check items have a checked state")));
    // The wrong kind for a resource is an invalid resource.
    EXPECT_EQ(call("plugin:menu|text", {{"rid", open[0]}, {"kind", "Check"}}),
              FakeAnswer(fail("resource id " + open[0].dump() + " is invalid")));
    EXPECT_EQ(
        call("plugin:menu|append", {{"rid", open[0]}, {"kind", "MenuItem"}, {"items", check_ref}}),
        FakeAnswer(fail("only menus and submenus hold items")));

    // The menu holds [check, open] here. Removing position 0 returns the check item and leaves
    // [open]; position 5 is past the end and answers null. Inserting at 1 puts the check item
    // after open, and removing open leaves [check]. Removing an item from the menu does not close
    // its resource, so the reference can be inserted again.
    EXPECT_EQ(call("plugin:menu|remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 0}}),
              FakeAnswer(check_ref));
    EXPECT_EQ(call("plugin:menu|remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 5}}),
              FakeAnswer(Json(nullptr)));
    ASSERT_TRUE(call("plugin:menu|insert",
                     {{"rid", menu[0]}, {"kind", "Menu"}, {"items", check_ref}, {"position", 1}}));
    ASSERT_TRUE(
        call("plugin:menu|remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", open_ref}}));
    EXPECT_EQ(call("plugin:menu|items", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(Json::array({check_ref})));

    // macOS menu roles mean nothing here; the popup needs a backend that draws menus.
    EXPECT_EQ(call("plugin:menu|set_as_help_menu_for_nsapp", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(Json(nullptr)));
    EXPECT_EQ(call("plugin:menu|set_as_window_menu", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(Json(nullptr)));
    // The repeated call answers with the menu that the call before it had set, where the first one
    // had nothing to return. The help menu set earlier did not count, so the two roles are kept
    // apart.
    EXPECT_EQ(call("plugin:menu|set_as_window_menu", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(menu_ref));
    EXPECT_EQ(call("plugin:menu|popup", {{"rid", menu[0]}, {"kind", "Menu"}}),
              FakeAnswer(fail(BackendWindow::NOT_AVAILABLE_TEXT)));
}

// The first submenu carries the application's name from the test context. Each entry of items is
// [rid, kind], and both parts are passed on, because text fails when the kind does not fit the
// resource.
TEST_F(Resources, DefaultMenuHasTheUsualSubmenus) {
    auto menu = call("plugin:menu|create_default");
    ASSERT_TRUE(menu) << menu.error();
    auto items = call("plugin:menu|items", {{"rid", (*menu)[0]}, {"kind", "Menu"}});
    ASSERT_TRUE(items);
    std::vector<std::string> titles;
    for (const Json& item : *items)
        titles.push_back(
            call("plugin:menu|text", {{"rid", item[0]}, {"kind", item[1]}})->get<std::string>());
    EXPECT_THAT(titles, ElementsAre("Test App", "File", "Edit", "Window"));
}

// Follows one tray icon through its life: created with a page-made menu, changed, used, closed by
// resource id, then created again and removed by its own id. The menu gets its item before the
// tray is made, so the backend's tray configuration can be checked for it straight away.
TEST_F(Resources, TrayWithAPageMenuCallsThePageBack) {
    Json menu = make("Menu");
    Json quit = make("MenuItem", {{"id", "quit"}, {"text", "Quit"}});
    ASSERT_TRUE(call("plugin:menu|append",
                     {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {quit[0], "MenuItem"}}}));

    auto tray =
        call("plugin:tray|new",
             {{"options", {{"id", "page-tray"}, {"tooltip", "Hi"}, {"menu", {menu[0], "Menu"}}}}});
    ASSERT_TRUE(tray) << tray.error();
    EXPECT_EQ((*tray)[1], "page-tray");
    auto record = app->backend().tray_record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->config.tooltip, "Hi");
    ASSERT_TRUE(record->config.menu);
    // The size is asserted fatally because the next line indexes the first item.
    ASSERT_EQ(record->config.menu->items.size(), 1U);
    EXPECT_EQ(record->config.menu->items[0].text, "Quit");

    // The lookup answers the resource id alone, not the [rid, id] pair that creation gives.
    EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "page-tray"}}), FakeAnswer((*tray)[0]));
    // A tray id can be in use just once at a time; the second attempt fails and leaves the first
    // icon as it was.
    EXPECT_EQ(call("plugin:tray|new", {{"options", {{"id", "page-tray"}}}}),
              FakeAnswer(fail("a tray icon with the id `page-tray` exists already")));
    ASSERT_TRUE(call("plugin:tray|set_tooltip", {{"rid", (*tray)[0]}, {"tooltip", "Bye"}}));
    EXPECT_EQ(app->backend().tray_record()->config.tooltip, "Bye");

    // Choosing an item sends its id to the handler given when the menu object was made, here 9
    // with "quit". The empty round trip lets the main loop finish that callback before the scripts
    // are read.
    app->backend().choose_menu_item_for_testing("quit");
    ASSERT_TRUE(app->backend().run_on_main_for_testing([] {}));
    EXPECT_THAT(app->backend().evaluated_scripts("main"),
                ::testing::Contains("window.__BRIMLY_INTERNALS__.dispatchEvent(9,\"quit\");"));

    // Closing the resource also takes the icon off the backend and frees its id, which is why
    // creating "page-tray" again succeeds.
    ASSERT_TRUE(call("plugin:resources|close", {{"rid", (*tray)[0]}}));
    EXPECT_FALSE(app->backend().tray_record());
    EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "page-tray"}}), FakeAnswer(Json(nullptr)));
    tray = call("plugin:tray|new", {{"options", {{"id", "page-tray"}}}});
    ASSERT_TRUE(tray) << tray.error();

    // Removing by id must have the same effect as closing the resource: no icon on the backend,
    // and null from the lookup.
    ASSERT_TRUE(call("plugin:tray|remove_by_id", {{"id", "page-tray"}}));
    EXPECT_FALSE(app->backend().tray_record());
    EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "page-tray"}}), FakeAnswer(Json(nullptr)));
}

}  // namespace
}  // namespace framework
