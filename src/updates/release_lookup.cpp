/*
 * Fetches the release feed over HTTP with libcurl and turns the answer into a validated lookup
 * result or an error string. fetch_update_info makes a client, runs one attempt, and tries a
 * second, IPv4-only client if no response head arrived. The callbacks record what an attempt saw
 * in an Attempt, and run_attempt reads that record to choose the error. A complete body goes to
 * parse_release_body.
 */
#include "updates/release_lookup.hpp"

#include <nlohmann/json.hpp>

namespace updates {
namespace {

constexpr const char* NETWORK = "UPDATE_NETWORK";

// What one attempt saw, filled in by libcurl's callbacks.
struct Attempt {
    // Kept so that on_body can ask for the status in mid-transfer.
    CURL* handle = nullptr;
    std::string body;
    bool head_arrived = false;
    bool too_large = false;
};

long status_of(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Covers 400 to 599 only. Redirects are not followed, so a 302 is no service error here; its body
// goes on to the JSON reader like any other.
bool is_service_error(long status) {
    return status >= 400 && status <= 599;
}

size_t on_header(char*, size_t size, size_t count, void* user) {
    // Once any of the head is here, a later failure is not a send failure and
    // is not retried.
    static_cast<Attempt*>(user)->head_arrived = true;
    // libcurl takes any other count as a failure and aborts the transfer.
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& attempt = *static_cast<Attempt*>(user);
    if (is_service_error(status_of(attempt.handle)))
        return 0;  // the body of an error status is never read
    size_t length = size * count;
    // Checked before appending, so the body never grows past the limit: with 60000 bytes held, a
    // chunk of 6000 is refused whole, while exactly 65536 bytes in all still pass. Returning 0
    // makes libcurl stop with a write error.
    if (attempt.body.size() + length > MAX_RELEASE_BODY_BYTES) {
        attempt.too_large = true;
        return 0;
    }
    attempt.body.append(data, length);
    return length;
}

enum class Outcome { NoResponse, Answered };

struct AttemptResult {
    Outcome outcome;
    std::expected<std::string, std::string> body;
};

// The handle keeps pointers to the local attempt after this returns, so it must not be used for
// another transfer without setting them again.
AttemptResult run_attempt(CURL* handle, const ReleaseFeed& feed) {
    Attempt attempt;
    attempt.handle = handle;
    curl_easy_setopt(handle, CURLOPT_URL, feed.endpoint.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &attempt);
    // A proxy's answer to CONNECT is not the feed's: only the feed's own head counts as a
    // response, so a tunnel that breaks is a failed send.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &attempt);

    CURLcode code = curl_easy_perform(handle);
    // The order matters. A refusal in on_body also makes the transfer fail, so the status and the
    // size are looked at before the general code; otherwise both would be reported as incomplete.
    // A timeout after the head ends up as incomplete and is not retried.
    if (!attempt.head_arrived)
        return {Outcome::NoResponse, std::unexpected(NETWORK)};
    if (is_service_error(status_of(handle)))
        return {Outcome::Answered, std::unexpected("UPDATE_SERVICE")};
    if (attempt.too_large)
        return {Outcome::Answered, std::unexpected("The release response was too large.")};
    if (code != CURLE_OK)
        return {Outcome::Answered, std::unexpected("The release information was incomplete.")};
    return {Outcome::Answered, std::move(attempt.body)};
}

}  // namespace

const ReleaseFeed& release_feed() {
    static const ReleaseFeed feed{std::string(BRIMLY_CLOUD_ORIGIN) + "/v1/releases/tessaro/stable",
                                  release_page_base(), std::nullopt};
    return feed;
}

std::expected<UpdateClient, std::string> update_client(bool ipv4_only, const ReleaseFeed& feed) {
    UpdateClient handle(curl_easy_init());
    if (!handle)
        return std::unexpected(NETWORK);
    CURL* h = handle.get();
    // Timeouts must work without signals, because lookups run on threads other than the main one.
    bool ok = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT, TOTAL_TIMEOUT_SECONDS) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (ok && ipv4_only) {
        // The "host!" prefix makes libcurl read the rest as an address, not as an interface name.
        // Name resolution is limited to IPv4 as well, to match the local address.
        ok = curl_easy_setopt(h, CURLOPT_INTERFACE, "host!0.0.0.0") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4) == CURLE_OK;
    }
    if (ok && feed.ca_file)
        ok = curl_easy_setopt(h, CURLOPT_CAINFO, feed.ca_file->c_str()) == CURLE_OK;
    if (!ok)
        return std::unexpected(NETWORK);
    return handle;
}

LookupResult fetch_update_info(std::string_view current_version, const ReleaseFeed& feed) {
    auto first = update_client(false, feed);
    if (!first)
        return std::unexpected(first.error());
    AttemptResult result = run_attempt(first->get(), feed);
    // Frees the first client and its connection before a second is made.
    first->reset();

    if (result.outcome == Outcome::NoResponse) {
        auto second = update_client(true, feed);
        if (!second)
            return std::unexpected(second.error());
        result = run_attempt(second->get(), feed);
        if (result.outcome == Outcome::NoResponse)
            return std::unexpected(NETWORK);
    }
    // Errors after a response arrive here from either attempt and are passed on unchanged.
    if (!result.body)
        return std::unexpected(result.body.error());

    return parse_release_body(*result.body, current_version, feed.page_base);
}

LookupResult parse_release_body(std::string_view body,
                                std::string_view current_version,
                                const ReleasePageBase& base) {
    // The JSON reader silently skips a byte order mark; a feed that sends one is not JSON.
    const bool has_bom = body.starts_with("\xEF\xBB\xBF");
    // With exceptions off, malformed text gives a discarded value instead of a throw. An empty
    // body does too, so a successful status without content ends as invalid release information.
    auto value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (has_bom || value.is_discarded())
        return std::unexpected("Invalid release information");
    return parse(value, current_version, base);
}

}  // namespace updates
