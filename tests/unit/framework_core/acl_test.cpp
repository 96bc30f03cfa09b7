/*
 * Tests how permissions become an answer to "may this window's page run this command". The access
 * table asks a ready-made authority about combinations of command, window and origin. The later
 * tests start one step earlier: they build a small catalogue, resolve a capability against it into
 * allowed, denied and scope tables, and hand those with the catalogue to a CommandAuthority. Label
 * patterns and the mapping from manifest to plugin name are tested on their own.
 */
#include "framework/acl.hpp"

#include <gtest/gtest.h>

#include "framework/local_content.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

struct AccessCase {
    const char* name;
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
};

constexpr const char* STUDIO = "http://127.0.0.1:4100";

// Plugin commands need a grant, the window "main" and the local origin together; the application's
// own commands need only the local origin, whatever the window. Origins must match in full: a
// trailing slash, a longer host or another scheme on the same host is refused. Command names are
// case-sensitive.
const AccessCase ACCESS_CASES[] = {
    {"granted_plugin_from_main_local", "plugin:window|close", "main", "brimly://localhost", true},
    {"granted_plugin_from_other_window", "plugin:window|close", "creation-studio",
     "brimly://localhost", false},
    {"granted_plugin_from_http_page", "plugin:window|close", "main", STUDIO, false},
    {"ungranted_plugin_from_main_local", "plugin:window|maximize", "main", "brimly://localhost",
     false},
    {"app_command_from_local", "app_version", "main", "brimly://localhost", true},
    {"app_command_from_local_other_window", "app_version", "creation-studio", "brimly://localhost",
     true},
    {"app_command_from_http_page", "app_version", "main", STUDIO, false},
    {"app_command_from_studio_window", "app_version", "creation-studio", STUDIO, false},
    {"granted_plugin_without_window", "plugin:window|close", "", "brimly://localhost", false},
    {"look_alike_origin", "plugin:window|close", "main", "brimly://localhost.example", false},
    {"origin_with_path", "plugin:window|close", "main", "brimly://localhost/", false},
    {"other_scheme_same_host", "app_version", "main", "http://localhost", false},
    {"opaque_origin", "app_version", "main", "null", false},
    {"plugin_name_case_differs", "plugin:Window|close", "main", "brimly://localhost", false},
};

class AccessCheck : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessCheck, AnswersAsGranted) {
    const AccessCase& c = GetParam();
    // Only close and minimize are granted, which is why the maximize row is refused although its
    // window and origin are right.
    const CommandAuthority authority =
        testing::authority_granting({"plugin:window|close", "plugin:window|minimize"});
    // The label fills both the second and the third field, so the table holds no request in which
    // the two differ.
    auto result = authority.check({c.command, c.window, c.window, c.origin});
    EXPECT_EQ(result.has_value(), c.allowed);
    if (!c.allowed) {
        ASSERT_FALSE(result);
        // The refusal repeats the command as the caller spelled it, for example "Command
        // plugin:Window|close not allowed by ACL".
        EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
    }
}

// The name column becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table,
                         AccessCheck,
                         ::testing::ValuesIn(ACCESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlobPattern, MatchesWildcards) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    // A pattern has to cover the whole label. For "a*b*c" against "axxbyyc" the stars take "xx"
    // and "yy" and the final c matches; "axxbyy" fails because nothing is left for that c.
    const Case cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "Main", false},
        {"main*", "main-2", true},
        {"*", "anything", true},
        {"m?in", "main", true},
        {"*studio", "creation-studio", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
    };
    for (const Case& c : cases) {
        auto pattern = GlobPattern::create(c.pattern);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
    }
    // An empty pattern is refused at creation, so no pattern object exists that could be matched.
    EXPECT_FALSE(GlobPattern::create(""));
}

// Only the identifier has its underscores turned into dashes: toggle_maximize gives
// "allow-toggle-maximize" but still allows the command toggle_maximize. The identifier is built
// before the command is moved from.
CommandPermission allow(std::string command) {
    CommandPermission p;
    p.identifier = "allow-" + command;
    std::replace(p.identifier.begin(), p.identifier.end(), '_', '-');
    p.commands_allow = {std::move(command)};
    return p;
}

// Mirrors allow() but fills the deny list, so a capability can name both for the same command.
CommandPermission deny(std::string command) {
    CommandPermission p;
    p.identifier = "deny-" + command;
    std::replace(p.identifier.begin(), p.identifier.end(), '_', '-');
    p.commands_deny = {std::move(command)};
    return p;
}

// Returns a new catalogue on each call, so a test can resolve against one and give an equal one to
// the authority. Its entries cover a default set that points to another manifest's default, two
// permissions for one command, and a permission that carries only a scope.
PermissionCatalogue small_catalogue() {
    PermissionCatalogue catalogue;
    PermissionManifest window;
    for (const char* command : {"close", "minimize", "maximize", "toggle_maximize"}) {
        window.permissions[allow(command).identifier] = allow(command);
        window.permissions[deny(command).identifier] = deny(command);
    }
    window.default_set = {"default", "", {"allow-minimize"}};
    catalogue["core:window"] = window;

    PermissionManifest core;
    // A set entry with a manifest prefix refers to another manifest, so "core:default" leads
    // through "core:window:default" to allow-minimize.
    core.default_set = {"default", "", {"core:window:default"}};
    catalogue["core"] = core;

    PermissionManifest dialog;
    dialog.permissions["allow-message"] = allow("message");
    // Two identifiers allow the same command here, so expanding dialog's default set reaches
    // "message" twice.
    CommandPermission ask = allow("message");
    ask.identifier = "allow-ask";
    dialog.permissions["allow-ask"] = ask;
    dialog.default_set = {"default", "", {"allow-message", "allow-ask"}};
    catalogue["dialog"] = dialog;

    PermissionManifest opener;
    opener.permissions["allow-open-url"] = allow("open_url");
    opener.permissions["allow-open-path"] = allow("open_path");
    // This permission names no command, only URL patterns, so its scope belongs to the plugin as a
    // whole rather than to one command.
    CommandPermission urls;
    urls.identifier = "allow-default-urls";
    urls.scope_allow = std::vector<Json>{{{"url", "mailto:*"}}, {{"url", "https://*"}}};
    opener.permissions["allow-default-urls"] = urls;
    opener.default_set = {"default", "", {"allow-open-url", "allow-default-urls"}};
    catalogue["opener"] = opener;
    return catalogue;
}

// Applies to local content in the window "main" only, which is why the checks below pass "main"
// and LOCAL_ORIGIN.
AppCapability main_capability(std::vector<std::string> permissions) {
    return {"main-capability", GrantOrigin::local_content, {"main"}, {}, std::move(permissions)};
}

TEST(ResolveCapabilities, ExpandsSetsIntoSortedGrants) {
    auto resolved = resolve_capabilities(
        small_catalogue(),
        {main_capability({"core:default", "dialog:default", "opener:default",
                          "core:window:allow-close", "core:window:allow-minimize"})});
    ASSERT_TRUE(resolved) << resolved.error();

    std::vector<std::string> keys;
    // minimize is reached through core:default and by its own name, and message through
    // allow-message and allow-ask. Each must still end up with a single entry.
    for (const auto& [key, entries] : resolved->allowed) {
        keys.push_back(key);
        EXPECT_EQ(entries.size(), 1U) << key << " reached twice keeps one entry";
    }
    // The keys come out sorted and carry the plugin name without "core:", so
    // core:window:allow-close appears as plugin:window|close.
    EXPECT_EQ(keys, (std::vector<std::string>{"plugin:dialog|message", "plugin:opener|open_url",
                                              "plugin:window|close", "plugin:window|minimize"}));
    EXPECT_TRUE(resolved->denied.empty());

    ASSERT_TRUE(resolved->global_scope.contains("opener"));
    const ScopeValue& scope = resolved->global_scope.at("opener");
    EXPECT_EQ(scope.allow, (std::vector<Json>{{{"url", "mailto:*"}}, {{"url", "https://*"}}}));
    EXPECT_TRUE(scope.deny.empty());

    // The move takes the tables out of resolved, so all direct looks at it, including those
    // through the scope reference, have to come before this line.
    CommandAuthority authority(small_catalogue(), std::move(*resolved));
    EXPECT_TRUE(authority.check({"plugin:window|minimize", "main", "main", LOCAL_ORIGIN}));
    // open_path is in the catalogue, but opener's default set does not include it, so being known
    // is not enough to be allowed.
    EXPECT_FALSE(authority.check({"plugin:opener|open_path", "main", "main", LOCAL_ORIGIN}));
    ASSERT_NE(authority.global_scope("opener"), nullptr);
    // A plugin without a scope of its own yields null, so callers must test the pointer before
    // using it.
    EXPECT_EQ(authority.global_scope("dialog"), nullptr);
}

TEST(ResolveCapabilities, DenialOverridesGrant) {
    auto resolved = resolve_capabilities(
        small_catalogue(),
        {main_capability({"core:window:allow-close", "core:window:deny-close"})});
    // Allowing and denying the same command is not a resolve error; the denial takes effect at the
    // check.
    ASSERT_TRUE(resolved);
    CommandAuthority authority(small_catalogue(), std::move(*resolved));
    EXPECT_FALSE(authority.check({"plugin:window|close", "main", "main", LOCAL_ORIGIN}));
}

// One unknown name fails the whole resolve, whether the manifest is known and the permission is
// not, or the manifest itself is missing.
TEST(ResolveCapabilities, UnknownNamesFail) {
    EXPECT_FALSE(
        resolve_capabilities(small_catalogue(), {main_capability({"core:window:allow-fly"})}));
    EXPECT_FALSE(resolve_capabilities(small_catalogue(), {main_capability({"nowhere:default"})}));
}

TEST(PluginNameOfManifest, DropsCorePrefix) {
    EXPECT_EQ(plugin_name_of_manifest("core:window"), "window");
    EXPECT_EQ(plugin_name_of_manifest("dialog"), "dialog");
    // The bare "core" manifest only groups others, so it maps to an empty plugin name.
    EXPECT_EQ(plugin_name_of_manifest("core"), "");
}

}  // namespace
}  // namespace framework
