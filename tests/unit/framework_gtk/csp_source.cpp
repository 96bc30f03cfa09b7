/*
 * Hashes the bytes of a script with SHA-256 and wraps the base64 digest as a quoted policy source.
 */
#include "csp_source.hpp"

#include <glib.h>

namespace framework::gtk::testing {

std::string sha256_source(const std::string& script) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                      static_cast<gssize>(script.size()));
    guint8 digest[32];
    // Goes in as the buffer size and comes back as the number of bytes written, 32 here.
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string out = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return out;
}

}  // namespace framework::gtk::testing
