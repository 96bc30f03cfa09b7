#pragma once

// Which page may call which command: the permission catalogue, the grants the
// application's capability resolves to, and the check every call passes.
//
// Thread safety: CommandAuthority is immutable once made; check() and
// global_scope() may be called from any thread at once.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace framework {

// A window or webview label pattern: "*" matches any run, "?" one character.
class GlobPattern {
  public:
    static Result<GlobPattern> create(std::string pattern);
    [[nodiscard]] bool matches(std::string_view label) const;
    [[nodiscard]] const std::string& text() const { return m_pattern; }

  private:
    explicit GlobPattern(std::string pattern) : m_pattern(std::move(pattern)) {}
    std::string m_pattern;
};

struct CommandPermission {
    std::string identifier;  // "allow-close", "deny-close"
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<std::vector<Json>> scope_allow;
    std::optional<std::vector<Json>> scope_deny;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> platforms;
    std::optional<unsigned> version;
};

// A named list of permission identifiers; an entry may also name another
// manifest's set as "<manifest key>:<set>" (e.g. "core:path:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

// The permissions of one plugin, keyed in the catalogue by the plugin key
// ("autostart", "core:window").
struct PermissionManifest {
    PermissionSet default_set;
    std::map<std::string, CommandPermission> permissions;
    std::map<std::string, PermissionSet> permission_sets;
};

// Catalogue: manifest key -> manifest.
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

// The plugin name command keys use: "core:window" -> "window", "dialog" -> "dialog".
[[nodiscard]] std::string plugin_name_of_manifest(std::string_view key);

enum class GrantOrigin { local_content, remote };

// A capability: the windows and origin it applies to and the permissions it
// lists, each "<manifest key>:<permission or set>" ("core:default",
// "dialog:default", "core:window:allow-close").
struct AppCapability {
    std::string identifier;
    GrantOrigin origin = GrantOrigin::local_content;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;
};

struct CommandGrant {
    GrantOrigin origin = GrantOrigin::local_content;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    std::optional<std::size_t> scope_id;
};

// Command key ("plugin:window|close") -> its grant entries.
using CommandGrants = std::map<std::string, std::vector<CommandGrant>>;

struct ScopeValue {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

struct ResolvedCapabilities {
    CommandGrants allowed;
    CommandGrants denied;
    std::map<std::string, ScopeValue> global_scope;  // plugin name -> scope
};

// Expands the capabilities' sets recursively and turns every allowed command
// into a grant; fails on a name the catalogue does not hold.
[[nodiscard]] Result<ResolvedCapabilities> resolve_capabilities(
    const PermissionCatalogue& catalogue,
    const std::vector<AppCapability>& capabilities);

// Who is calling: the command name exactly as the page sent it.
struct AccessRequest {
    std::string_view command;
    std::string_view window_label;  // empty when the webview has no window
    std::string_view webview_label;
    std::string_view origin;  // the calling page's origin
};

class CommandAuthority {
  public:
    CommandAuthority() = default;
    CommandAuthority(PermissionCatalogue catalogue, ResolvedCapabilities resolved);

    // Plugin commands ("plugin:..."), and the application's own commands when
    // the page is not local content, need a grant whose origin and window or
    // webview pattern match. Refusal text: "Command {} not allowed by ACL".
    [[nodiscard]] Result<void> check(const AccessRequest& request) const;

    // The plugin-wide scope of `plugin` ("opener"), if it has one.
    [[nodiscard]] const ScopeValue* global_scope(std::string_view plugin) const;

    [[nodiscard]] const PermissionCatalogue& catalogue() const { return m_catalogue; }
    [[nodiscard]] const CommandGrants& allowed() const { return m_resolved.allowed; }

  private:
    PermissionCatalogue m_catalogue;
    ResolvedCapabilities m_resolved;
};

}  // namespace framework
