/*
 * Turns the raw path of a request into a response with a body, a MIME type and headers. The path
 * is first normalised into a key, the key is looked up in the AssetProvider with fallbacks, and
 * the type and CSP hashes then follow the path that was found, not the one requested. A found path
 * ending in .html passes through build_response_csp, which supplies the body and a header; other
 * assets go out as stored. No state is kept between calls.
 */
#include <array>
#include <utility>

#include "core/text.hpp"
#include "framework/assets.hpp"

namespace framework {

namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view mime_type;
};

// Extensions keep their dot, so a file named "notjs" does not match ".js". Keep the array size
// equal to the number of entries: a spare slot would hold an empty extension.
constexpr std::array<MimeEntry, 24> MIME_TYPES{{
    {".html", "text/html"},       {".htm", "text/html"},
    {".js", "text/javascript"},   {".mjs", "text/javascript"},
    {".css", "text/css"},         {".json", "application/json"},
    {".map", "application/json"}, {".txt", "text/plain"},
    {".csv", "text/csv"},         {".svg", "image/svg+xml"},
    {".png", "image/png"},        {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},      {".gif", "image/gif"},
    {".webp", "image/webp"},      {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},     {".woff", "font/woff"},
    {".ttf", "font/ttf"},         {".otf", "font/otf"},
    {".pdf", "application/pdf"},  {".wasm", "application/wasm"},
    {".xml", "application/xml"},  {".webmanifest", "application/manifest+json"},
}};

bool is_text_type(std::string_view mime) {
    return mime.starts_with("text/") || mime == "application/json" || mime == "image/svg+xml" ||
           mime == "application/xml" || mime == "application/manifest+json";
}

// Runs before percent-decoding, so an encoded "%3F" stays part of the name. With no "?" or "#",
// end is npos and substr keeps the whole path.
std::string strip_query(std::string_view raw_path) {
    const std::size_t end = raw_path.find_first_of("?#");
    return std::string(raw_path.substr(0, end));
}

struct Found {
    std::string path;
    AssetBytes bytes;
};

// For "/docs" the order is "/docs", "/docs.html", "/docs/index.html", "/index.html". The last one
// lets a page's own routes load the start page, so nullopt means that the provider has no
// "/index.html" either.
std::optional<Found> find_with_fallbacks(const AssetProvider& provider, const std::string& key) {
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                                "/index.html"};
    for (const std::string& candidate : candidates) {
        if (auto bytes = provider.get(candidate))
            return Found{candidate, std::move(*bytes)};
    }
    return std::nullopt;
}

}  // namespace

// "/docs/?v=1" becomes "/docs/", "/docs", "docs" and finally "/docs"; "/" ends as "/index.html".
// One trailing slash is dropped before decoding, so an encoded one stays.
std::string asset_key_for_request(std::string_view raw_path) {
    std::string path = strip_query(raw_path);
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    path = detail::utf8_lossy(detail::percent_decode(path));
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (path.empty())
        path = "index.html";
    return "/" + path;
}

std::string_view mime_type_for_path(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const MimeEntry& entry : MIME_TYPES) {
        if (detail::ends_with_ascii_nocase(name, entry.extension))
            return entry.mime_type;
    }
    return "application/octet-stream";
}

Result<AssetResponse> serve_local_asset(const AssetProvider& provider,
                                        const CspPolicy& policy,
                                        std::string_view raw_path,
                                        const NonceSource& nonces) {
    const std::string key = asset_key_for_request(raw_path);
    auto found = find_with_fallbacks(provider, key);
    if (!found)
        return fail("asset not found: " + key);

    AssetResponse response;
    response.served_path = found->path;
    response.mime_type = std::string(mime_type_for_path(found->path));
    if (is_text_type(response.mime_type))
        response.charset = "utf-8";

    if (!found->path.ends_with(".html")) {
        response.body = std::move(found->bytes);
        return response;
    }
    const std::vector<CspHashEntry> hashes = provider.csp_hashes(found->path);
    auto csp = build_response_csp(policy, hashes,
                                  std::string(found->bytes.begin(), found->bytes.end()), nonces);
    if (!csp)
        return fail(std::move(csp.error()));
    response.headers.emplace_back(std::string(CSP_HEADER), std::move(csp->header_value));
    response.body.assign(csp->body.begin(), csp->body.end());
    return response;
}

}  // namespace framework
