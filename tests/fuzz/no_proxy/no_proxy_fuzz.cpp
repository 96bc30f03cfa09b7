// libFuzzer target for the proxy-exclusion list. The input is the lower-case variable, a
// newline, then the upper-case one (made valid UTF-8 the way the launch reads them). The merged
// list has no empty or repeated piece, keeps the defaults, and merging it again changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "agent_server/no_proxy.hpp"
#include "util/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = util::utf8_lossy({reinterpret_cast<const char*>(data), size});
    const size_t newline = text.find('\n');
    const std::string_view lower = std::string_view(text).substr(0, newline);
    const std::string_view upper = newline == std::string::npos
                                       ? std::string_view{}
                                       : std::string_view(text).substr(newline + 1);

    const std::string merged = shell::merged_no_proxy(lower, upper);
    std::set<std::string_view> pieces;
    std::string_view rest = merged;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (piece.empty() || util::trim_unicode_whitespace(piece) != piece ||
            !pieces.insert(piece).second)
            __builtin_trap();
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    for (const auto& fallback : shell::NO_PROXY_DEFAULTS)
        if (!pieces.contains(fallback))
            __builtin_trap();
    if (shell::merged_no_proxy(merged, "") != merged ||
        shell::merged_no_proxy("", merged) != merged)
        __builtin_trap();
    return 0;
}
