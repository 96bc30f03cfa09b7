#pragma once

// Serves the app's local-content scheme on a web context. The answer for each
// request comes from a callback, so the asset rules stay out of this file.
//
// Thread safety: serve_scheme() on the main thread. The handler runs on a
// GLib worker thread (assets are decompressed off the main thread); the
// response is finished on the main thread.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/assets.hpp"

namespace framework::gtk {

struct SchemeRequest {
    std::string uri;
    std::string path;  // as it stands in the URI, still percent-encoded
    std::string method;
};

struct SchemeResponse {
    unsigned status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    AssetBytes body;
};

// A failure is the error text of a failed load.
using SchemeHandler =
    std::function<std::expected<SchemeResponse, std::string>(const SchemeRequest&)>;

// Registers `scheme` on `context` as secure and CORS-enabled, so that 'self'
// in the page's policy matches it and fetches from it work. The context owns
// the handler from then on and frees it when it is finalised.
void serve_scheme(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);

}  // namespace framework::gtk
