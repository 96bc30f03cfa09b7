// libFuzzer target for request paths on the local scheme, served from the embedded web
// interface: every path is answered with one of the table's files (the page as the last
// fallback), the body is that file, and a page carries its policy.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "framework/assets.hpp"

namespace {

const framework::AppContext& app() {
    static const framework::AppContext built =
        context::build_app_context(context::embedded_asset_table());
    return built;
}

framework::NonceSource counting_nonces() {
    return [n = std::uint64_t{0}]() mutable { return framework::Result<std::uint64_t>(++n); };
}

bool has_policy(const framework::AssetResponse& response) {
    for (const auto& [name, value] : response.headers)
        if (name == framework::CSP_HEADER && !value.empty())
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw_path(reinterpret_cast<const char*>(data), size);
    const framework::AssetProvider& assets = *app().assets;
    const std::string key = framework::asset_key_for_request(raw_path);
    if (!key.starts_with('/'))
        __builtin_trap();
    const auto response =
        framework::serve_local_asset(assets, app().config.csp, raw_path, counting_nonces());
    if (!response || response->status != 200)
        __builtin_trap();
    if (assets.get(key) && response->served_path != key)
        __builtin_trap();
    const bool page = response->served_path.ends_with(".html");
    if (page != has_policy(*response) ||
        response->mime_type != framework::mime_type_for_path(response->served_path))
        __builtin_trap();
    if (!page) {
        const auto stored = assets.get(response->served_path);
        if (!stored || *stored != response->body)
            __builtin_trap();
    }
    return 0;
}
