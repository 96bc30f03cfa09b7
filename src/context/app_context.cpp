/*
 * Assembles the application's fixed description from build constants and the asset table passed
 * in. Small helpers produce the configuration, the identity and the command grants, and
 * build_app_context puts them into one record. A helper whose constant does not parse or resolve
 * goes through fatal, which prints the reason and throws, so no half-filled context is returned.
 */
#include "context/app_context.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>

#include "context/csp_policy.hpp"
#include "context/permission_catalogue.hpp"
#include "context/window_icon.hpp"
#include "framework/page_api.hpp"
#include "url/url.hpp"

namespace context {
namespace {

// Only a bug can get here: every input is a constant. Throwing ends the context thread
// abnormally, which start-up reports and turns into its exit status.
[[noreturn]] void fatal(std::string_view what) {
    fmt::print(stderr, "failed to build the application context: {}\n", what);
    throw std::logic_error(std::string(what));
}

framework::AppConfig app_config() {
    framework::AppConfig config;
    config.product_name = PRODUCT_NAME;
    config.version = BRIMLY_APP_VERSION;
    config.identifier = BUNDLE_IDENTIFIER;
    config.csp = app_csp_policy(BRIMLY_CLOUD_ORIGIN);
    const auto dev_url = url::parse(DEV_URL);
    if (!dev_url)
        fatal(fmt::format("invalid development address {}", DEV_URL));
    // The parsed form is stored instead of the constant's own text, so the configuration holds the
    // address as the URL parser writes it.
    config.dev_url = dev_url->href();
    config.global_api_enabled = true;
    config.frontend_dist = BRIMLY_FRONTEND_DIST;
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    return config;
}

framework::AppIdentity app_identity() {
    // The version must parse as a semantic version here, while app_config stores the same constant
    // as plain text.
    auto version = framework::SemVer::parse(BRIMLY_APP_VERSION);
    if (!version)
        fatal(version.error());
    return framework::AppIdentity{std::string(PRODUCT_NAME), std::move(*version), "",
                                  std::string(APP_DESCRIPTION), std::string(PACKAGE_NAME)};
}

framework::CommandAuthority command_authority() {
    framework::PermissionCatalogue catalogue = permission_catalogue();
    // The catalogue is still needed for resolving, so it is moved into the authority only
    // afterwards. A capability that names an unresolvable permission ends in fatal.
    auto resolved = framework::resolve_capabilities(catalogue, {app_capability()});
    if (!resolved)
        fatal(resolved.error());
    return framework::CommandAuthority(std::move(catalogue), std::move(*resolved));
}

}  // namespace

framework::AppContext build_app_context(AssetTable assets) {
    framework::AppContext context;
    context.config = app_config();
    // The table moves to the heap and the context owns it from here on; the caller's table has
    // been moved from.
    context.assets = std::make_unique<AssetTable>(std::move(assets));
    context.package = app_identity();
    context.command_authority = command_authority();
    context.default_window_icon = framework::Image{
        DEFAULT_WINDOW_ICON_RGBA, DEFAULT_WINDOW_ICON_WIDTH, DEFAULT_WINDOW_ICON_HEIGHT};
    const auto scripts = framework::global_api_scripts();
    context.global_api_scripts.assign(scripts.begin(), scripts.end());
    return context;
}

}  // namespace context
