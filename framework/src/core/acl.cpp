/*
 * Decides whether a page may run a command. For each capability a CapabilityResolver expands the
 * permission references, through nested sets, into grants keyed like "plugin:window|close" and
 * appends them to one shared result. CommandAuthority keeps that result and answers a request by
 * looking up the command's key and comparing origin, window label and webview label with the
 * entries found there. A matching denial beats a matching grant.
 */
#include "framework/acl.hpp"

#include <fmt/format.h>

#include <set>

#include "framework/local_content.hpp"

namespace framework {

namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";
// Ends sets that contain each other: a set that lists itself goes down to depth 17 and fails there
// instead of recursing without end.
constexpr int MAX_SET_DEPTH = 16;

// Remembers just the last '*': on a mismatch it goes back there and lets the star take one
// character more. With "a*c" and "abcc" the star first takes nothing, then "b", then "bc", and so
// the last "c" meets the end of both strings.
bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern may stand for nothing, so "main*" also fits "main".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A grant counts either for local pages or for all others, so a local grant gives a remote page
// nothing.
bool origin_matches(GrantOrigin origin, std::string_view page_origin) {
    const bool local = is_local_origin(page_origin);
    return origin == GrantOrigin::local_content ? local : !local;
}

// The origin has to match, and then one label is enough, be it the window's or the webview's. An
// entry without patterns matches nothing.
bool entry_matches(const CommandGrant& grant, const AccessRequest& request) {
    if (!origin_matches(grant.origin, request.origin))
        return false;
    // A request without a window must skip the window patterns, since "*" would match the empty
    // label too.
    if (!request.window_label.empty()) {
        for (const GlobPattern& pattern : grant.windows)
            if (pattern.matches(request.window_label))
                return true;
    }
    for (const GlobPattern& pattern : grant.webviews)
        if (pattern.matches(request.webview_label))
            return true;
    return false;
}

bool any_entry_matches(const CommandGrants& grants, const AccessRequest& request) {
    auto found = grants.find(std::string(request.command));
    if (found == grants.end())
        return false;
    for (const CommandGrant& grant : found->second)
        if (entry_matches(grant, request))
            return true;
    return false;
}

// Splits "core:window:allow-close" into ("core:window", "allow-close").
std::pair<std::string, std::string> split_reference(std::string_view reference) {
    // Splits at the last colon because a manifest key can hold colons itself. A reference without
    // a colon means the default set of that manifest.
    const std::size_t colon = reference.rfind(':');
    if (colon == std::string_view::npos)
        return {std::string(reference), "default"};
    return {std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1))};
}

// Expands one capability and writes straight into the shared result. A new resolver is made for
// each capability, so m_seen covers a single one while m_out gathers them all.
class CapabilityResolver {
  public:
    CapabilityResolver(const PermissionCatalogue& catalogue,
                       const AppCapability& capability,
                       ResolvedCapabilities& out)
        : m_catalogue(catalogue), m_capability(capability), m_out(out) {}

    Result<void> resolve() {
        for (const std::string& reference : m_capability.permissions) {
            auto [manifest, identifier] = split_reference(reference);
            if (auto expanded = expand(manifest, identifier, 0); !expanded)
                return expanded;
        }
        return {};
    }

  private:
    // A member with a colon may lead into another manifest; a bare one stays in the manifest of
    // its set. Each step down adds one to the depth.
    Result<void> expand_set(const std::string& manifest, const PermissionSet& set, int depth) {
        for (const std::string& member : set.permissions) {
            Result<void> expanded;
            if (member.find(':') != std::string::npos) {
                auto [other, identifier] = split_reference(member);
                expanded = expand(other, identifier, depth + 1);
            } else {
                expanded = expand(manifest, member, depth + 1);
            }
            if (!expanded)
                return expanded;
        }
        return {};
    }

    // Looks the identifier up in a fixed order: "default", then the sets, then the single
    // permissions, so a set hides a permission of the same name. An unknown name is an error
    // rather than an empty grant, which makes a misspelt reference show up at once.
    Result<void> expand(const std::string& manifest_key, const std::string& identifier, int depth) {
        if (depth > MAX_SET_DEPTH)
            return fail(
                fmt::format("permission set {}:{} nests too deeply", manifest_key, identifier));
        auto manifest = m_catalogue.find(manifest_key);
        if (manifest == m_catalogue.end())
            return fail(fmt::format("unknown permission manifest {}", manifest_key));
        const PermissionManifest& m = manifest->second;
        if (identifier == "default")
            return expand_set(manifest_key, m.default_set, depth);
        if (auto set = m.permission_sets.find(identifier); set != m.permission_sets.end())
            return expand_set(manifest_key, set->second, depth);
        auto permission = m.permissions.find(identifier);
        if (permission == m.permissions.end())
            return fail(fmt::format("unknown permission {}:{}", manifest_key, identifier));
        return add(plugin_name_of_manifest(manifest_key), permission->second);
    }

    Result<void> add(const std::string& plugin, const CommandPermission& permission) {
        for (const std::string& command : permission.commands_allow)
            if (auto granted = grant(m_out.allowed, plugin, command); !granted)
                return granted;
        for (const std::string& command : permission.commands_deny)
            if (auto denied = grant(m_out.denied, plugin, command); !denied)
                return denied;
        const bool names_commands =
            !permission.commands_allow.empty() || !permission.commands_deny.empty();
        // Only a permission that names no commands adds to the plugin-wide scope. The entries of
        // all capabilities are appended there under the plugin's name.
        if (!names_commands && (permission.scope_allow || permission.scope_deny)) {
            ScopeValue& scope = m_out.global_scope[plugin];
            if (permission.scope_allow)
                scope.allow.insert(scope.allow.end(), permission.scope_allow->begin(),
                                   permission.scope_allow->end());
            if (permission.scope_deny)
                scope.deny.insert(scope.deny.end(), permission.scope_deny->begin(),
                                  permission.scope_deny->end());
        }
        return {};
    }

    Result<void> grant(CommandGrants& grants,
                       const std::string& plugin,
                       const std::string& command) {
        // Manifest "core:window" with command "close" gives "plugin:window|close", which is the
        // text a request must carry as its command.
        const std::string key = fmt::format("plugin:{}|{}", plugin, command);
        // One capability can reach a command through several sets; one entry is enough, since
        // origin and patterns would be the same. The sign keeps the two lists apart, so a command
        // both allowed and denied is entered in both.
        if (!m_seen.insert(&grants == &m_out.allowed ? "+" + key : "-" + key).second)
            return {};
        CommandGrant entry;
        entry.origin = m_capability.origin;
        for (const std::string& window : m_capability.windows) {
            auto pattern = GlobPattern::create(window);
            if (!pattern)
                return fail(std::move(pattern.error()));
            entry.windows.push_back(std::move(*pattern));
        }
        for (const std::string& webview : m_capability.webviews) {
            auto pattern = GlobPattern::create(webview);
            if (!pattern)
                return fail(std::move(pattern.error()));
            entry.webviews.push_back(std::move(*pattern));
        }
        grants[key].push_back(std::move(entry));
        return {};
    }

    const PermissionCatalogue& m_catalogue;
    const AppCapability& m_capability;
    ResolvedCapabilities& m_out;
    std::set<std::string> m_seen;
};

}  // namespace

// An empty pattern could match nothing but an empty label, so it is refused here.
Result<GlobPattern> GlobPattern::create(std::string pattern) {
    if (pattern.empty())
        return fail("a label pattern must not be empty");
    return GlobPattern(std::move(pattern));
}

bool GlobPattern::matches(std::string_view label) const {
    return glob_match(m_pattern, label);
}

// Built-in manifests lose their prefix: "core:window" gives "window" and "core" gives an empty
// name, while other keys stay as they are.
std::string plugin_name_of_manifest(std::string_view key) {
    if (key == "core")
        return {};
    if (key.starts_with("core:"))
        return std::string(key.substr(5));
    return std::string(key);
}

// Two capabilities can each add an entry for the same command, and matching one of the allowed
// entries suffices. The first error discards all that was gathered before it.
Result<ResolvedCapabilities> resolve_capabilities(const PermissionCatalogue& catalogue,
                                                  const std::vector<AppCapability>& capabilities) {
    ResolvedCapabilities resolved;
    for (const AppCapability& capability : capabilities) {
        CapabilityResolver resolver(catalogue, capability, resolved);
        if (auto result = resolver.resolve(); !result)
            return fail(std::move(result.error()));
    }
    return resolved;
}

CommandAuthority::CommandAuthority(PermissionCatalogue catalogue, ResolvedCapabilities resolved)
    : m_catalogue(std::move(catalogue)), m_resolved(std::move(resolved)) {}

// A command without the plugin prefix needs no grant on a local page. From a remote page it goes
// on to the lookup, and since resolve_capabilities writes only keys with that prefix, it finds
// none there and is refused.
Result<void> CommandAuthority::check(const AccessRequest& request) const {
    const bool plugin_command = request.command.starts_with(PLUGIN_PREFIX);
    if (!plugin_command && is_local_origin(request.origin))
        return {};
    // A denial works only where its own origin and labels match, so a command denied in one window
    // can stay allowed in another.
    if (any_entry_matches(m_resolved.allowed, request) &&
        !any_entry_matches(m_resolved.denied, request))
        return {};
    return fail(fmt::format("Command {} not allowed by ACL", request.command));
}

// The pointer leads into the authority's own map and must not outlive it; null means that no
// global scope was granted to the plugin.
const ScopeValue* CommandAuthority::global_scope(std::string_view plugin) const {
    auto found = m_resolved.global_scope.find(std::string(plugin));
    return found == m_resolved.global_scope.end() ? nullptr : &found->second;
}

}  // namespace framework
