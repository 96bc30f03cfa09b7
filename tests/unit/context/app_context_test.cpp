/*
 * Fixes the built-in values of the application context: identity, configuration, window icon, page
 * API scripts and content security policy. The tests share one context built from the embedded
 * asset table and only read it. A deliberate change to one of these values has to be repeated
 * here.
 */
#include "context/app_context.hpp"

#include <gtest/gtest.h>

#include <set>

#include "context/embedded_assets.hpp"
#include "framework/page_api.hpp"

namespace context {
namespace {

const framework::AppContext& app() {
    // Built on the first call and not during static initialisation, so it does not depend on the
    // order in which other source files set up their globals.
    static const framework::AppContext built = build_app_context(embedded_asset_table());
    return built;
}

TEST(AppContext, IdentityIsTheBuiltInOne) {
    const framework::AppContext& c = app();
    EXPECT_EQ(c.config.product_name, "Brimly Tessaro");
    EXPECT_EQ(c.config.version, "1.0.6");
    EXPECT_EQ(c.config.identifier, "com.lumora.brimly.tessaro");
    EXPECT_EQ(c.package.name, "Brimly Tessaro");
    EXPECT_EQ(c.package.version.to_string(), "1.0.6");
    EXPECT_EQ(c.package.version, (framework::SemVer{1, 0, 6, "", ""}));
    EXPECT_EQ(c.package.authors, "");
    EXPECT_EQ(c.package.description, "Brimly Tessaro desktop application");
    EXPECT_EQ(c.package.package_name, "taskhand-desktop");
}

TEST(AppContext, ConfigurationAndConstants) {
    const framework::AppContext& c = app();
    EXPECT_TRUE(c.config.global_api_enabled);
    EXPECT_EQ(c.config.dev_url, "http://localhost:1420/");
    EXPECT_FALSE(c.config.frontend_dist.empty());
    EXPECT_FALSE(c.config.frontend_dist.starts_with("/")) << "a folder relative to the sources";
    EXPECT_EQ(
        c.config.bundle_icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));

    EXPECT_TRUE(c.default_window_icon.is_valid());
    EXPECT_EQ(c.default_window_icon.width, 32u);
    EXPECT_EQ(c.default_window_icon.height, 32u);
    // 32 x 32 pixels at four bytes each give 4096.
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096u);

    // Comparing the data pointers, not the text, is what shows that the context shares the
    // framework's storage; equal copies would fail.
    const auto scripts = framework::global_api_scripts();
    ASSERT_EQ(c.global_api_scripts.size(), 4u);
    for (std::size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(c.global_api_scripts[i].data(), scripts[i].data()) << "referenced, not copied";

    ASSERT_TRUE(c.assets);
    EXPECT_TRUE(c.assets->get("/index.html"));
}

TEST(AppContext, PolicyHoldsElevenFixedDirectives) {
    // Both sides are maps, so the order of directives is not checked, but a missing, added or
    // altered one fails. The :* sources match any port on 127.0.0.1.
    const std::map<std::string, std::string> expected = {
        {"base-uri", "'none'"},
        {"connect-src", "'self' ipc: http://ipc.localhost http://127.0.0.1:* ws://127.0.0.1:* " +
                            std::string(BRIMLY_CLOUD_ORIGIN)},
        {"default-src", "'self'"},
        {"font-src", "'self' data:"},
        {"form-action", "'none'"},
        {"frame-src", "'self' blob: data: http://127.0.0.1:*"},
        {"img-src", "'self' data: blob:"},
        {"object-src", "'none'"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
        {"worker-src", "'self' blob:"},
    };
    const auto& directives = app().config.csp.directives;
    const std::map<std::string, std::string> actual(directives.begin(), directives.end());
    EXPECT_EQ(actual, expected);
    // An origin ends after the host and port; a trailing slash would turn it into a URL with a
    // path.
    EXPECT_FALSE(std::string(BRIMLY_CLOUD_ORIGIN).ends_with("/"));
}

}  // namespace
}  // namespace context
