/*
 * Serves embedded assets through framework::serve_local_asset and checks which file answers a path
 * and which content security policy goes with it. One application context is shared by all tests;
 * serve runs a request against it, csp_header picks the policy out of the response, and
 * directives_of splits that policy for comparison. The page carries a policy with script hashes,
 * while script files carry none.
 */
#include <gtest/gtest.h>

#include <map>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "framework/assets.hpp"

namespace context {
namespace {

// Built on first use and then shared, so the references handed out stay valid between tests.
const framework::AppContext& app() {
    static const framework::AppContext built = build_app_context(embedded_asset_table());
    return built;
}

// Yields an error instead of a number, so that a policy which needed a nonce could not be given
// one.
framework::NonceSource failing_nonces() {
    return [] { return framework::Result<std::uint64_t>(framework::fail("no nonce expected")); };
}

// A failed request is recorded as a test failure and gives an empty response, so callers can go on
// reading its fields.
framework::AssetResponse serve(std::string_view raw_path) {
    auto response =
        framework::serve_local_asset(*app().assets, app().config.csp, raw_path, failing_nonces());
    EXPECT_TRUE(response) << raw_path << ": " << (response ? "" : response.error());
    return response ? std::move(*response) : framework::AssetResponse{};
}

std::optional<std::string> csp_header(const framework::AssetResponse& response) {
    for (const auto& [name, value] : response.headers)
        if (name == framework::CSP_HEADER)
            return value;
    return std::nullopt;
}

// "a x; b y" -> {a: "x", b: "y"}
std::map<std::string, std::string> directives_of(std::string_view header) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= header.size()) {
        // The last directive has no separator after it, so the not-found value is capped to the
        // header's length. For \"a x; b y\" the parts end at 3 and 8; start then becomes 10, past
        // the length of 8, and the loop ends.
        const std::size_t end = std::min(header.find("; ", start), header.size());
        const std::string_view part = header.substr(start, end - start);
        const std::size_t blank = part.find(' ');
        // emplace refuses a name that is already present, which turns a repeated directive into a
        // failure.
        EXPECT_TRUE(
            out.emplace(std::string(part.substr(0, blank)), std::string(part.substr(blank + 1)))
                .second)
            << "directive twice: " << part;
        start = end + 2;
    }
    return out;
}

TEST(ServedPage, RootAndEmptyPathServeThePage) {
    const auto page = app().assets->get("/index.html");
    ASSERT_TRUE(page);
    // A trailing slash, different letter case and a path such as /settings all lead to the same
    // page, and each answer must carry the policy.
    for (const char* raw : {"/", "", "/index.html", "/index.html/", "/settings", "/Index.HTML"}) {
        const framework::AssetResponse response = serve(raw);
        EXPECT_EQ(response.served_path, "/index.html") << raw;
        EXPECT_EQ(response.body, *page) << raw;
        EXPECT_TRUE(csp_header(response)) << raw;
    }
}

TEST(ServedPage, PolicyHasElevenDirectivesAndEveryScriptHash) {
    const auto header = csp_header(serve("/"));
    ASSERT_TRUE(header);
    const auto directives = directives_of(*header);
    EXPECT_EQ(directives.size(), 11u);

    // The expected value is 'self' followed by each hash in the order csp_hashes returns them,
    // with one blank before each.
    std::string expected_script_src = "'self'";
    const auto hashes = app().assets->csp_hashes("/index.html");
    for (const framework::CspHashEntry& hash : hashes)
        expected_script_src += " " + hash.text;
    EXPECT_EQ(directives.at("script-src"), expected_script_src);
    EXPECT_EQ(directives.at("script-src").find("'nonce-"), std::string::npos);

    // Directives other than script-src must reach the header exactly as configured.
    for (const auto& [name, sources] : app().config.csp.directives) {
        if (name != "script-src") {
            EXPECT_EQ(directives.at(name), sources) << name;
        }
    }
}

TEST(ServedPage, ScriptsAreServedWithoutPolicy) {
    std::size_t scripts = 0;
    app().assets->iter([&](std::string_view path, std::span<const std::uint8_t>) {
        if (!path.ends_with(".js") && !path.ends_with(".mjs"))
            return;
        ++scripts;
        const framework::AssetResponse response = serve(path);
        EXPECT_EQ(response.served_path, path);
        EXPECT_FALSE(csp_header(response)) << path;
    });
    // Without this, a table holding no scripts would pass the loop above unchecked.
    EXPECT_GT(scripts, 0u);
    // The page lists one hash more than there are script files.
    EXPECT_EQ(app().assets->csp_hashes("/index.html").size(), scripts + 1);
}

}  // namespace
}  // namespace context
