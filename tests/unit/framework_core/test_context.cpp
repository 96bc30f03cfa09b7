/*
 * Builds the in-memory application contexts that tests run against. make_context fills in
 * configuration, package data, one page and a script, and gets its command permissions from
 * authority_granting. MapAssets answers asset and hash lookups from its public maps, which a test
 * can fill directly.
 */
#include "test_context.hpp"

namespace framework::testing {

std::optional<AssetBytes> MapAssets::get(std::string_view path) const {
    // Paths match exactly, leading slash included: "/index.html" is found where "index.html" would
    // not be.
    auto found = files.find(std::string(path));
    if (found == files.end())
        return std::nullopt;
    return AssetBytes(found->second.begin(), found->second.end());
}

void MapAssets::iter(
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const {
    // The visitor gets views into the stored strings, not copies, so they last only while the map
    // entries stay unchanged.
    for (const auto& [path, text] : files)
        visit(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<CspHashEntry> MapAssets::csp_hashes(std::string_view path) const {
    // Global hashes come first, then those of the page. An unknown path still gets the global
    // ones, and duplicates are kept.
    std::vector<CspHashEntry> hashes = global_hashes;
    if (auto found = page_hashes.find(std::string(path)); found != page_hashes.end())
        hashes.insert(hashes.end(), found->second.begin(), found->second.end());
    return hashes;
}

CommandAuthority authority_granting(const std::vector<std::string>& commands) {
    ResolvedCapabilities resolved;
    for (const std::string& command : commands) {
        CommandGrant grant;
        grant.origin = GrantOrigin::local_content;
        grant.windows.push_back(*GlobPattern::create("main"));
        // Grants are appended, so a command listed twice ends up with two equal grants.
        resolved.allowed[command].push_back(std::move(grant));
    }
    return CommandAuthority({}, std::move(resolved));
}

AppContext make_context(const std::vector<std::string>& granted) {
    AppContext context;
    context.config.product_name = "Test App";
    context.config.identifier = "org.example.test";
    context.config.csp.insert("default-src", "'self'");
    context.config.csp.insert("script-src", "'self'");
    context.package.name = "Test App";
    context.package.version = *SemVer::parse("2.3.4");
    context.command_authority = authority_granting(granted);
    auto assets = std::make_unique<MapAssets>();
    // The page is added before the move, which leaves the local pointer empty.
    assets->files["/index.html"] = "<html>page</html>";
    context.assets = std::move(assets);
    context.global_api_scripts = {"window.__API__ = 1;"};
    return context;
}

}  // namespace framework::testing
