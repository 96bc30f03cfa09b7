/*
 * Pins down the permission catalogue and the command grants that the built application context
 * derives for its windows. The catalogue tests count and inspect the manifests. The grant tests
 * compare the allowed commands with a full list, then ask the authority about single calls that
 * vary the command, window and origin. The last test joins both sides by trying each command that
 * a deny permission names. A change to the granted commands therefore needs matching changes to
 * the key list and the counts.
 */
#include <gtest/gtest.h>

#include <set>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "context/permission_catalogue.hpp"
#include "framework/local_content.hpp"

namespace context {
namespace {

// The context is built on the first call and kept in a static, so the returned reference into it
// stays valid for all later tests.
const framework::CommandAuthority& authority() {
    static const framework::AppContext built = build_app_context(embedded_asset_table());
    return built.command_authority;
}

// Kept in ascending order, because the test compares it position by position with the keys in the
// order the grants are iterated. A new key must go in its sorted place.
const std::vector<std::string> GRANT_KEYS = {
    "plugin:app|bundle_type",
    "plugin:app|framework_version",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|hide",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_focus",
    "plugin:window|show",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
    "plugin:window|unminimize",
};

TEST(PermissionCatalogue, ThirteenManifestsOf349PermissionsOver172Commands) {
    const framework::PermissionCatalogue catalogue = permission_catalogue();
    // Pairs of manifest key and permission count, in ascending key order since the comparison
    // below is by position. The counts add up to 349; \"core\" has no permissions of its own.
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"autostart", 6},   {"core", 0},          {"core:app", 30},     {"core:event", 8},
        {"core:image", 10}, {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2},
        {"core:tray", 24},  {"core:webview", 36}, {"core:window", 156}, {"dialog", 10},
        {"opener", 7},
    };
    std::vector<std::pair<std::string, std::size_t>> actual;
    std::size_t permissions = 0;
    // A set, because several permissions can name one command: allow-is-enabled and its deny
    // counterpart would otherwise count twice.
    std::set<std::string> commands;
    for (const auto& [key, manifest] : catalogue) {
        actual.emplace_back(key, manifest.permissions.size());
        permissions += manifest.permissions.size();
        // Each manifest must have a default set under this fixed identifier and no other named
        // sets.
        EXPECT_EQ(manifest.default_set.identifier, "default");
        EXPECT_TRUE(manifest.permission_sets.empty());
        for (const auto& [id, permission] : manifest.permissions) {
            // The map key repeats the permission's own identifier, so a lookup by id and the
            // stored record must agree.
            EXPECT_EQ(id, permission.identifier);
            // These optional fields must be unset throughout. scope_allow is missing from the list
            // on purpose, because the opener's allow-default-urls does set it.
            EXPECT_FALSE(permission.description || permission.platforms || permission.version ||
                         permission.scope_deny)
                << key << ":" << id;
            // The plugin name is part of the entry, since different plugins share command names:
            // is_enabled exists for autostart, menu and window and must count three times.
            for (const std::string& c : permission.commands_allow)
                commands.insert(framework::plugin_name_of_manifest(key) + "|" + c);
            for (const std::string& c : permission.commands_deny)
                commands.insert(framework::plugin_name_of_manifest(key) + "|" + c);
        }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(permissions, 349u);
    EXPECT_EQ(commands.size(), 172u);
}

TEST(PermissionCatalogue, PermissionShapes) {
    const framework::PermissionCatalogue catalogue = permission_catalogue();
    const auto& window = catalogue.at("core:window").permissions;
    // Identifiers use hyphens while commands use underscores. An allow permission fills only
    // commands_allow and its deny twin only commands_deny.
    EXPECT_EQ(window.at("allow-set-always-on-top").commands_allow,
              std::vector<std::string>{"set_always_on_top"});
    EXPECT_TRUE(window.at("allow-set-always-on-top").commands_deny.empty());
    EXPECT_EQ(window.at("deny-set-always-on-top").commands_deny,
              std::vector<std::string>{"set_always_on_top"});
    EXPECT_TRUE(window.at("deny-set-always-on-top").commands_allow.empty());
    EXPECT_EQ(catalogue.at("autostart").permissions.at("allow-is-enabled").commands_allow,
              std::vector<std::string>{"is_enabled"});

    // ask and confirm have permissions but no commands of their own: both name message, as
    // allow-message does. Ten dialog permissions therefore cover fewer commands than their five
    // allow and deny pairs suggest.
    const auto& dialog = catalogue.at("dialog").permissions;
    for (const char* id : {"allow-ask", "allow-confirm", "allow-message"})
        EXPECT_EQ(dialog.at(id).commands_allow, std::vector<std::string>{"message"}) << id;
    for (const char* id : {"deny-ask", "deny-confirm", "deny-message"})
        EXPECT_EQ(dialog.at(id).commands_deny, std::vector<std::string>{"message"}) << id;

    // This permission carries only a scope and names no command, so by itself it lets nothing be
    // called. It has no deny twin, which makes the opener's count of 7 odd.
    const auto& urls = catalogue.at("opener").permissions.at("allow-default-urls");
    EXPECT_TRUE(urls.commands_allow.empty());
    EXPECT_TRUE(urls.commands_deny.empty());
    ASSERT_TRUE(urls.scope_allow);
    EXPECT_FALSE(catalogue.at("opener").permissions.contains("deny-default-urls"));

    // The default set of core points to the default sets of other manifests and so uses full keys,
    // whereas the opener's default set below names permissions of its own manifest without a
    // prefix. The order of entries is checked too.
    EXPECT_EQ(catalogue.at("core").default_set.permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(catalogue.at("opener").default_set.permissions,
              (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                        "allow-default-urls"}));
}

// Each granted command must have exactly one entry, tied to local content and the window pattern
// \"main\". A second entry for a command could widen access while the key list stayed the same, so
// the entries are checked as well as the keys.
TEST(CommandGrants, ExactlyTheCapabilitysCommandsForTheMainWindowsLocalContent) {
    const framework::CommandGrants& grants = authority().allowed();
    std::vector<std::string> keys;
    for (const auto& [key, entries] : grants) {
        keys.push_back(key);
        // Stops the test if the count is wrong, because front() below needs an entry to exist.
        ASSERT_EQ(entries.size(), 1u) << key;
        const framework::CommandGrant& grant = entries.front();
        EXPECT_EQ(grant.origin, framework::GrantOrigin::local_content) << key;
        ASSERT_EQ(grant.windows.size(), 1u) << key;
        EXPECT_EQ(grant.windows.front().text(), "main") << key;
        // The grant is tied to the window alone; no webview is listed and no scope of its own is
        // attached.
        EXPECT_TRUE(grant.webviews.empty()) << key;
        EXPECT_FALSE(grant.scope_id) << key;
    }
    EXPECT_EQ(keys.size(), 107u);
    EXPECT_EQ(keys, GRANT_KEYS);
    // Both commands are close neighbours of granted ones, open_url and toggle_maximize among them,
    // and must stay out.
    EXPECT_FALSE(grants.contains("plugin:opener|open_path"));
    EXPECT_FALSE(grants.contains("plugin:window|start_dragging"));
}

// The URL patterns are held once for the whole plugin, not on the open_url grant, whose scope_id
// is empty. Entries are compared in order, and a plugin without a scope, such as dialog, gives
// null.
TEST(CommandGrants, OpenerScopeAllowsFourUrlPatterns) {
    const framework::ScopeValue* scope = authority().global_scope("opener");
    ASSERT_TRUE(scope);
    const std::vector<framework::Json> expected = {
        {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
    EXPECT_EQ(scope->allow, expected);
    EXPECT_TRUE(scope->deny.empty());
    EXPECT_FALSE(authority().global_scope("dialog"));
}

// Each refused case for minimize changes the window, the origin or both, which shows that a
// granted command still needs the right caller. maximize is refused although toggle_maximize is
// granted, so names must match in full. app_version has no plugin prefix and no entry in the grant
// list, yet it passes for local content in the main window.
TEST(CommandGrants, AccessCheck) {
    const std::string local(framework::LOCAL_ORIGIN);
    struct Case {
        std::string command;
        std::string window;
        std::string origin;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"plugin:window|minimize", "main", local, true},
        {"plugin:window|toggle_maximize", "main", local, true},
        {"plugin:window|close", "main", local, true},
        {"plugin:window|internal_toggle_maximize", "main", local, true},
        {"plugin:dialog|message", "main", local, true},
        {"plugin:opener|open_url", "main", local, true},
        {"plugin:window|maximize", "main", local, false},
        {"plugin:window|set_title", "main", local, false},
        {"plugin:opener|open_path", "main", local, false},
        {"plugin:app|default_window_icon", "main", local, false},
        {"plugin:window|minimize", "creation-studio", local, false},
        {"plugin:window|minimize", "creation-studio", "http://127.0.0.1:8765", false},
        {"plugin:window|minimize", "main", "https://cloud.brimly.example", false},
        {"app_version", "main", local, true},
        {"app_version", "creation-studio", "http://127.0.0.1:8765", false},
    };
    for (const Case& c : cases) {
        // The window label fills both the second and the third field of the request.
        const auto result = authority().check({c.command, c.window, c.window, c.origin});
        EXPECT_EQ(result.has_value(), c.allowed) << c.command << " from " << c.window;
        // A wrongly allowed call has already been recorded as a failure above and holds no error
        // to read, so the message is compared only when there is one.
        if (!c.allowed && !result) {
            EXPECT_EQ(result.error(), "Command " + c.command + " not allowed by ACL");
        }
    }
}

// Walks the catalogue and checks that the authority's answer for the main window's local content
// agrees with the grant map for every command found there.
TEST(CommandGrants, EveryOtherCatalogueCommandIsRefused) {
    std::size_t refused = 0;
    for (const auto& [key, manifest] : authority().catalogue()) {
        for (const auto& [id, permission] : manifest.permissions) {
            // Taking only the deny half visits a command once instead of once for each half. It
            // also passes over allow-default-urls, which names no command and would leave front()
            // without an element.
            if (!id.starts_with("deny-"))
                continue;
            // The manifest key \"core:window\" and the command minimize become
            // \"plugin:window|minimize\", the form used as key in the grants.
            const std::string command = "plugin:" + framework::plugin_name_of_manifest(key) + "|" +
                                        permission.commands_deny.front();
            const bool granted = authority().allowed().contains(command);
            const auto result = authority().check(
                {command, "main", "main", std::string_view(framework::LOCAL_ORIGIN)});
            EXPECT_EQ(result.has_value(), granted) << command;
            // message comes up three times, through deny-ask, deny-confirm and deny-message, but
            // adds nothing because it is granted. If it were refused, it would be counted three
            // times here.
            refused += granted ? 0 : 1;
        }
    }
    // The 172 commands less the 107 granted.
    EXPECT_EQ(refused, 65u);
}

}  // namespace
}  // namespace context
