/*
 * Builds the content security policy for the application's pages, one directive per insert, with
 * the cloud origin as its only variable part.
 */
#include "context/csp_policy.hpp"

#include <fmt/format.h>

namespace context {

framework::CspPolicy app_csp_policy(std::string_view cloud_origin) {
    framework::CspPolicy policy;
    // base-uri and form-action do not fall back to default-src, so they need entries of their own.
    policy.insert("base-uri", "'none'");
    // The agent server's port changes at every start, so any loopback port is allowed.
    policy.insert("connect-src",
                  fmt::format("'self' ipc: {} http://127.0.0.1:* ws://127.0.0.1:* {}",
                              IPC_HTTP_ORIGIN, cloud_origin));
    policy.insert("default-src", "'self'");
    policy.insert("font-src", "'self' data:");
    policy.insert("form-action", "'none'");
    policy.insert("frame-src", "'self' blob: data: http://127.0.0.1:*");
    policy.insert("img-src", "'self' data: blob:");
    policy.insert("object-src", "'none'");
    // Without 'unsafe-inline', a browser refuses an inline script unless this directive also
    // carries its hash.
    policy.insert("script-src", "'self'");
    policy.insert("style-src", "'self' 'unsafe-inline'");
    policy.insert("worker-src", "'self' blob:");
    return policy;
}

}  // namespace context
