#pragma once

// Where local content comes from, and the rules that turn a request path on
// the local scheme into a response.
//
// Thread safety: AssetProvider::get, iter and csp_hashes must be safe to call
// from any thread at once (providers are immutable after setup).
// serve_local_asset() is a pure function of its arguments.

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/csp.hpp"
#include "framework/result.hpp"

namespace framework {

// An allocator whose value-less construct leaves bytes uninitialised, so a buffer
// sized for a decoder's output is not zero-filled only to be overwritten.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A served file's bytes; `resize` does not clear what it adds.
using AssetBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

class AssetProvider {
  public:
    virtual ~AssetProvider() = default;

    // Called once while the application is built, on the main thread.
    virtual void setup() {}

    // The asset's bytes as a new buffer, or nothing for an unknown path.
    // `path` begins with "/" ("/index.html").
    [[nodiscard]] virtual std::optional<AssetBytes> get(std::string_view path) const = 0;

    // Every entry in table order: its path and its stored (compressed) bytes.
    virtual void iter(
        const std::function<void(std::string_view path, std::span<const std::uint8_t> stored)>&
            visit) const = 0;

    // The hashes a served HTML page's policy gains.
    [[nodiscard]] virtual std::vector<CspHashEntry> csp_hashes(std::string_view path) const = 0;
};

struct AssetResponse {
    unsigned status = 200;
    std::string served_path;             // the asset key that answered, e.g. "/index.html"
    std::string mime_type;               // e.g. "text/html"
    std::optional<std::string> charset;  // "utf-8" for text types
    // "Content-Security-Policy" on .html responses, nothing else.
    std::vector<std::pair<std::string, std::string>> headers;
    AssetBytes body;

    // mime_type with "; charset=..." when there is one.
    [[nodiscard]] std::string content_type() const {
        return charset ? mime_type + "; charset=" + *charset : mime_type;
    }
};

// The key a request path looks up: one trailing "/" removed, percent-decoded
// (invalid UTF-8 replaced by U+FFFD), leading "/" removed, "" -> "index.html",
// then "/" put in front. `raw_path` is the path as it stands in the URI.
[[nodiscard]] std::string asset_key_for_request(std::string_view raw_path);

// The MIME type for a path's extension ("application/octet-stream" when unknown).
[[nodiscard]] std::string_view mime_type_for_path(std::string_view path);

// Answers one request on the local scheme: the key, then key + ".html", then
// key + "/index.html", then "/index.html"; .html responses carry the policy.
// Fails when not even the page exists, or a nonce cannot be made.
[[nodiscard]] Result<AssetResponse> serve_local_asset(const AssetProvider& provider,
                                                      const CspPolicy& policy,
                                                      std::string_view raw_path,
                                                      const NonceSource& nonces);

}  // namespace framework
