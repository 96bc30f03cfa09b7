// libFuzzer target for release bodies. The input is the running version, a newline, then the
// body. No crash, and a release that passes is newer than the running version, has short notes
// and links to an https page under the release page base.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updates/release_lookup.hpp"
#include "updates/release_version.hpp"
#include "url/url.hpp"

namespace {

const updates::ReleasePageBase BASE{"brimly.example", "/releases"};

bool links_under_base(const std::string& address) {
    const auto link = url::parse(address);
    return link && link->scheme() == "https" &&
           (link->hostname() == BASE.host || link->hostname() == "www." + BASE.host) &&
           link->pathname().starts_with(BASE.path_prefix) && link->username().empty() &&
           link->password().empty() && !link->explicit_port();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const std::string_view current = text.substr(0, newline);
    const auto result = updates::parse_release_body(text.substr(newline + 1), current, BASE);
    if (!result) {
        if (result.error().empty())
            __builtin_trap();
        return 0;
    }
    if (!*result)
        return 0;
    const updates::UpdateInfo& info = **result;
    const auto published = updates::parse_release_version(info.version);
    const auto running = updates::parse_release_version(current);
    if (!published || !running || *published <= *running ||
        info.notes.size() > updates::MAX_NOTES_BYTES || !links_under_base(info.url))
        __builtin_trap();
    (void)updates::to_json(info).dump();
    return 0;
}
