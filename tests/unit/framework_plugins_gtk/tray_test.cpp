// The tray under a display without a tray host: the menu as built for GTK
// and the path from a chosen item to the handler.

#include "gtk/tray.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "gtk/tray_menu.hpp"

namespace framework::gtk {
namespace {

using ::testing::ElementsAre;

Menu app_menu() {
    return Menu{{{"open", "Open Brimly Tessaro"}, {"settings", "Settings"}, {"quit", "Quit"}}};
}

class TrayTest : public ::testing::Test {
  protected:
    // gtk_init_check returns FALSE when no display can be opened, where gtk_init would end the
    // process, so a missing display shows up as a test failure.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(TrayTest, TheMenuListsItsItemsAndReportsTheChosenId) {
    std::vector<std::string> chosen;
    // A 4 by 4 image at four bytes per pixel, 64 bytes in all.
    static const std::uint8_t glyph[4 * 4 * 4] = {};
    BackendTrayConfig config;
    config.id = "main";
    config.tooltip = "Brimly Tessaro";
    config.icon = Image{glyph, 4, 4};
    config.icon_is_template = true;
    config.menu = app_menu();
    // The handler refers to the local vector, which is declared before the tray and so outlives
    // it.
    config.on_menu_item = [&](const std::string& id) { chosen.push_back(id); };
    auto tray = create_gtk_tray(std::move(config));
    ASSERT_TRUE(tray) << tray.error();
    EXPECT_THAT((*tray)->menu_labels_for_testing(),
                ElementsAre("Open Brimly Tessaro", "Settings", "Quit"));
    EXPECT_TRUE((*tray)->activate_for_testing("settings"));
    EXPECT_TRUE((*tray)->activate_for_testing("quit"));
    // An unknown id is answered with false and must not reach the handler, which is why the list
    // below holds two entries.
    EXPECT_FALSE((*tray)->activate_for_testing("other"));
    EXPECT_THAT(chosen, ElementsAre("settings", "quit"));
}

TEST_F(TrayTest, ABrokenMenuOrIconFailsTheBuild) {
    BackendTrayConfig twice;
    // Two items share one id, so a chosen id could not tell them apart.
    twice.menu = Menu{{{"open", "A"}, {"open", "B"}}};
    EXPECT_FALSE(create_gtk_tray(std::move(twice)));
    static const std::uint8_t short_pixels[3] = {};
    BackendTrayConfig bad_icon;
    // Three bytes are offered where a 4 by 4 image needs 64.
    bad_icon.icon = Image{short_pixels, 4, 4};
    EXPECT_FALSE(create_gtk_tray(std::move(bad_icon)));
}

TEST_F(TrayTest, ChangesAfterCreationReplaceMenuAndIcon) {
    std::vector<std::string> chosen;
    BackendTrayConfig config;
    config.menu = app_menu();
    config.on_menu_item = [&](const std::string& id) { chosen.push_back(id); };
    auto tray = create_gtk_tray(std::move(config));
    ASSERT_TRUE(tray) << tray.error();

    // A new menu replaces the whole item list, while the handler given at creation stays connected
    // to the new items.
    ASSERT_TRUE((*tray)->set_menu(Menu{{{"pause", "Pause"}, {"resume", "Resume"}}}));
    EXPECT_THAT((*tray)->menu_labels_for_testing(), ElementsAre("Pause", "Resume"));
    EXPECT_FALSE((*tray)->activate_for_testing("quit")) << "the old items are gone";
    EXPECT_TRUE((*tray)->activate_for_testing("resume"));
    EXPECT_THAT(chosen, ElementsAre("resume")) << "the handler survives a new menu";
    EXPECT_FALSE((*tray)->set_menu(Menu{{{"x", "A"}, {"x", "B"}}}));
    EXPECT_THAT((*tray)->menu_labels_for_testing(), ElementsAre("Pause", "Resume"))
        << "a refused menu leaves the current one";

    static const std::uint8_t glyph[2 * 2 * 4] = {};
    static const std::uint8_t short_pixels[3] = {};
    EXPECT_TRUE((*tray)->set_icon(Image{glyph, 2, 2}));
    // A 2 by 2 image needs 16 bytes, so three are refused; the glyph above has exactly 16. Passing
    // no icon at all is accepted.
    EXPECT_FALSE((*tray)->set_icon(Image{short_pixels, 2, 2}));
    EXPECT_TRUE((*tray)->set_icon(std::nullopt));
    EXPECT_TRUE((*tray)->set_tooltip("Working"));
    EXPECT_TRUE((*tray)->set_title("3"));
    EXPECT_TRUE((*tray)->set_visible(false));
    EXPECT_TRUE((*tray)->set_visible(true));
}

TEST(TrayMenuModelTest, ADisabledItemReportsNothing) {
    std::vector<std::string> chosen;
    // The third field of an item is its enabled flag; "b" leaves it out and is enabled.
    Menu menu{{{"a", "A", false}, {"b", "B"}}};
    auto model = TrayMenuModel::create(menu, [&](const std::string& id) { chosen.push_back(id); });
    ASSERT_TRUE(model);
    // Items are chosen by position: 0 is disabled, 1 reports "b", and 7 lies past the end of the
    // two items and is ignored.
    model->choose(0);
    model->choose(1);
    model->choose(7);
    EXPECT_THAT(chosen, ElementsAre("b"));
    // An item with an empty id is refused, whereas a missing menu is valid and gives a model
    // without items.
    EXPECT_FALSE(TrayMenuModel::create(Menu{{{"", "No id"}}}, {}));
    EXPECT_TRUE(TrayMenuModel::create(std::nullopt, {})->items().empty());
}

}  // namespace
}  // namespace framework::gtk
