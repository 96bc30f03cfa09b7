#pragma once

// The scheme that serves the application's own pages from its asset provider.

#include <string>
#include <string_view>

namespace framework {

inline constexpr std::string_view LOCAL_SCHEME = "brimly";
inline constexpr std::string_view LOCAL_HOST = "localhost";
// The origin a page of local content reports (location.origin).
inline constexpr std::string_view LOCAL_ORIGIN = "brimly://localhost";

// True only for the exact origin of local content.
[[nodiscard]] inline bool is_local_origin(std::string_view origin) {
    return origin == LOCAL_ORIGIN;
}

// "index.html" -> "brimly://localhost/index.html"; a leading "/" is accepted.
[[nodiscard]] inline std::string local_url(std::string_view path) {
    std::string url(LOCAL_ORIGIN);
    if (path.empty() || path.front() != '/')
        url += '/';
    url += path;
    return url;
}

}  // namespace framework
