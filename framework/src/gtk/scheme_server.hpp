#pragma once

// Serves the app's local-content scheme on a web context. The answer for each
// request comes from a callback, so the asset rules stay out of this file.
//
// Thread safety: constructed and destroyed on the main thread. The handler
// runs on a GLib worker thread (assets are decompressed off the main thread);
// the response is finished on the main thread.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    std::vector<std::uint8_t> body;
};

// A failure is the error text of a failed load.
using SchemeHandler =
    std::function<std::expected<SchemeResponse, std::string>(const SchemeRequest&)>;

class SchemeServer {
  public:
    // Registers `scheme` on `context` as secure and CORS-enabled, so that
    // 'self' in the page's policy matches it and fetches from it work. The
    // server must outlive the context's use of the scheme.
    SchemeServer(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);
    SchemeServer(const SchemeServer&) = delete;
    SchemeServer& operator=(const SchemeServer&) = delete;

  private:
    struct Job;
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    static void answer_in_thread(GTask* task, gpointer, gpointer job, GCancellable*);
    static void finish_on_main(GObject*, GAsyncResult* result, gpointer job);

    SchemeHandler m_handler;
};

}  // namespace framework::gtk
