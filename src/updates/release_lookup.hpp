#pragma once

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "updates/release_validation.hpp"

namespace updates {

inline constexpr size_t MAX_RELEASE_BODY_BYTES = 65536;
inline constexpr long CONNECT_TIMEOUT_SECONDS = 6;
inline constexpr long TOTAL_TIMEOUT_SECONDS = 12;

// Where a lookup goes. The shipped program uses `release_feed()`; tests pass
// their own endpoint and trust store.
struct ReleaseFeed {
    std::string endpoint;
    ReleasePageBase page_base;
    std::optional<std::string> ca_file;  // extra trust store, tests only
};

[[nodiscard]] const ReleaseFeed& release_feed();

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using UpdateClient = std::unique_ptr<CURL, CurlDeleter>;

// One HTTP client for one attempt: 6 s to connect, 12 s in all, no redirects,
// and bound to 0.0.0.0 (IPv4 only) when asked. Its only error is
// "UPDATE_NETWORK".
[[nodiscard]] std::expected<UpdateClient, std::string> update_client(
    bool ipv4_only,
    const ReleaseFeed& feed = release_feed());

// A response body read as the feed's document and validated.
[[nodiscard]] LookupResult parse_release_body(std::string_view body,
                                              std::string_view current_version,
                                              const ReleasePageBase& base = release_page_base());

// One release lookup: GET the feed, retry once over IPv4 only when no response
// arrived, then status, bounded body, JSON and validation. Blocks the calling
// thread for at most two attempts of 12 s: run it on the blocking pool.
[[nodiscard]] LookupResult fetch_update_info(std::string_view current_version,
                                             const ReleaseFeed& feed = release_feed());

}  // namespace updates
