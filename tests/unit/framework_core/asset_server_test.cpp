/*
 * Checks how a request path turns into an asset key, which stored file answers it, and which mime
 * type and Content-Security-Policy header come with the answer. The table-driven test sends whole
 * requests through serve_local_asset, while the key and mime tests pin those two steps separately.
 * Tests that need a full asset store build their own from make_assets(), so none depends on what
 * another did.
 */
#include <gtest/gtest.h>

#include "framework/assets.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

const std::string PAGE = "<html>page</html>";

// The script hash in global_hashes is expected with all HTML answers, the one in page_hashes with
// the page stored under that key. Hence "/index.html" is served with PAGE_CSP, but "/about.html"
// with OTHER_CSP.
testing::MapAssets make_assets() {
    testing::MapAssets assets;
    assets.files["/index.html"] = PAGE;
    assets.files["/assets/app.js"] = "console.log(1)";
    assets.files["/about.html"] = "<html>about</html>";
    assets.files["/docs/index.html"] = "<html>docs</html>";
    assets.files["/fonts/inter.woff2"] = "font";
    assets.global_hashes = {{CspHashKind::script, "'sha256-APP='"}};
    assets.page_hashes["/index.html"] = {{CspHashKind::script, "'sha256-INLINE='"}};
    return assets;
}

CspPolicy policy() {
    CspPolicy p;
    p.insert("script-src", "'self'");
    return p;
}

struct ServeCase {
    const char* name;
    const char* request;
    const char* served;
    const char* mime;
    const char* csp;  // nullptr: no header
};

// Headers are compared as whole strings, so order counts: the policy's own 'self', then the global
// hash, then the page's hash. Neither text holds a nonce, although a nonce source is passed in.
constexpr const char* PAGE_CSP = "script-src 'self' 'sha256-APP=' 'sha256-INLINE='";
constexpr const char* OTHER_CSP = "script-src 'self' 'sha256-APP='";

// A key with no exact match is tried with ".html" and with "/index.html" added: "/about" finds
// "/about.html", and "/docs" finds "/docs/index.html". If nothing fits, as for "/settings", the
// answer is the root page with status 200, not an error.
const ServeCase SERVE_CASES[] = {
    {"root", "/", "/index.html", "text/html", PAGE_CSP},
    {"empty", "", "/index.html", "text/html", PAGE_CSP},
    {"page", "/index.html", "/index.html", "text/html", PAGE_CSP},
    {"page_with_trailing_slash", "/index.html/", "/index.html", "text/html", PAGE_CSP},
    {"unknown_falls_back_to_page", "/settings", "/index.html", "text/html", PAGE_CSP},
    {"case_matters", "/Assets/app.js", "/index.html", "text/html", PAGE_CSP},
    {"script_has_no_header", "/assets/app.js", "/assets/app.js", "text/javascript", nullptr},
    {"query_ignored", "/assets/app.js?v=2", "/assets/app.js", "text/javascript", nullptr},
    {"percent_decoded", "/assets%2Fapp%2Ejs", "/assets/app.js", "text/javascript", nullptr},
    {"html_appended", "/about", "/about.html", "text/html", OTHER_CSP},
    {"index_appended", "/docs", "/docs/index.html", "text/html", OTHER_CSP},
    {"index_appended_after_slash", "/docs/", "/docs/index.html", "text/html", OTHER_CSP},
    {"invalid_utf8_falls_back", "/%FF", "/index.html", "text/html", PAGE_CSP},
    {"font", "/fonts/inter.woff2", "/fonts/inter.woff2", "font/woff2", nullptr},
};

class ServeLocal : public ::testing::TestWithParam<ServeCase> {};

TEST_P(ServeLocal, FollowsPathRulesAndFallbacks) {
    const ServeCase& c = GetParam();
    const auto assets = make_assets();
    auto response = serve_local_asset(assets, policy(), c.request, system_nonce_source());
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 200U);
    EXPECT_EQ(response->served_path, c.served);
    EXPECT_EQ(response->mime_type, c.mime);
    const std::string body(response->body.begin(), response->body.end());
    // Looking the body up under the expected key ties the bytes to served_path, so a right path
    // with another file's content fails.
    EXPECT_EQ(body, assets.files.at(c.served));
    if (c.csp == nullptr) {
        EXPECT_TRUE(response->headers.empty());
    } else {
        ASSERT_EQ(response->headers.size(), 1U);
        EXPECT_EQ(response->headers[0].first, "Content-Security-Policy");
        EXPECT_EQ(response->headers[0].second, c.csp);
    }
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores. The prefix makes this suite "Table/ServeLocal", separate from the plain
// ServeLocal tests below.
INSTANTIATE_TEST_SUITE_P(Table, ServeLocal, ::testing::ValuesIn(SERVE_CASES), [](const auto& info) {
    return std::string(info.param.name);
});

// The store lacks "/index.html", so the last fallback fails too and the error quotes the requested
// path.
TEST(ServeLocal, FailsWhenNotEvenThePageExists) {
    testing::MapAssets assets;
    assets.files["/assets/app.js"] = "x";
    auto response = serve_local_asset(assets, policy(), "/missing", system_nonce_source());
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "asset not found: /missing");
}

TEST(ServeLocal, TextTypesDeclareUtf8) {
    const auto assets = make_assets();
    auto page = serve_local_asset(assets, policy(), "/", system_nonce_source());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->content_type(), "text/html; charset=utf-8");
    auto font = serve_local_asset(assets, policy(), "/fonts/inter.woff2", system_nonce_source());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->content_type(), "font/woff2");
}

// The trailing slash is dropped before percent-decoding: "/a/b/" loses it, but "/a%2F" becomes
// "/a/". An invalid escape such as "%zz" stays as written, and the incomplete UTF-8 byte C3
// becomes U+FFFD, the bytes EF BF BD.
TEST(AssetKey, NormalisesRequestPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/a/b/", "/a/b"},
        {"a", "/a"},
        {"/%41b", "/Ab"},
        {"/%zz", "/%zz"},
        {"/caf%C3%A9", "/caf\xC3\xA9"},
        {"/%C3", "/\xEF\xBF\xBD"},
        {"/a%2F", "/a/"},
    };
    for (const auto& [request, key] : cases)
        EXPECT_EQ(asset_key_for_request(request), key) << request;
}

// Letter case in the extension does not matter, as "/a.PNG" shows. The extension comes from the
// last path segment, so the ".js" in "/dir.js/file" is not used and the generic type results.
TEST(MimeType, ByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},
        {"/a.mjs", "text/javascript"},
        {"/a.css", "text/css"},
        {"/a.svg", "image/svg+xml"},
        {"/a.PNG", "image/png"},
        {"/a.webp", "image/webp"},
        {"/a.ttf", "font/ttf"},
        {"/a.pdf", "application/pdf"},
        {"/a.csv", "text/csv"},
        {"/a.txt", "text/plain"},
        {"/a.json", "application/json"},
        {"/LICENSE", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
    };
    for (const auto& [path, mime] : cases)
        EXPECT_EQ(mime_type_for_path(path), mime) << path;
}

}  // namespace
}  // namespace framework
