// libFuzzer target for the URL parser: no crash, no sanitizer report, and a parsed URL's
// serialisation parses back to the same URL. A 0x01 byte splits the data into base and input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url/url.hpp"

namespace {

void check_stable(const url::Url& u) {
    const std::string href = u.href();
    const auto again = url::parse(href);
    if (!again || again->href() != href) {
        __builtin_trap();
    }
    // Every getter must be callable on anything the parser accepts.
    const std::string parts[] = {u.origin(),   u.protocol(), u.username(), u.password(), u.host(),
                                 u.hostname(), u.port(),     u.pathname(), u.search(),   u.hash()};
    (void)parts;
    if (u.same_origin(*again) != (u.origin() != "null")) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\x01');
    if (split == std::string_view::npos) {
        if (const auto u = url::parse(text)) {
            check_stable(*u);
        }
    } else if (const auto base = url::parse(text.substr(0, split))) {
        check_stable(*base);
        if (const auto u = url::parse(text.substr(split + 1), &*base)) {
            check_stable(*u);
        }
    }
    (void)url::form_urlencoded_pairs(text);
    return 0;
}
