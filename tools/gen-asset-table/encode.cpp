/*
 * Encodes bytes in two independent ways: as a Brotli stream tuned by the path's extension, and as
 * a quoted SHA-256 source expression for a Content Security Policy.
 */
#include "encode.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <array>

namespace assetgen {
namespace {

// The suffix match is case-sensitive, so a path ending in ".JS" gets the generic mode. The mode
// only tunes the encoder; decoding does not depend on it.
BrotliEncoderMode mode_for(std::string_view path) {
    for (std::string_view ext : {".woff2", ".woff", ".ttf", ".otf"})
        if (path.ends_with(ext))
            return BROTLI_MODE_FONT;
    for (std::string_view ext :
         {".html", ".js", ".mjs", ".css", ".svg", ".txt", ".csv", ".json", ".map"})
        if (path.ends_with(ext))
            return BROTLI_MODE_TEXT;
    return BROTLI_MODE_GENERIC;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(
    std::span<const std::uint8_t> bytes,
    std::string_view url_path) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    // Goes in as the buffer's capacity and comes back as the stream's length, to which the
    // worst-case buffer is then cut.
    std::size_t out_size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, ASSET_WINDOW_BITS, mode_for(url_path),
                               bytes.size(), bytes.data(), &out_size, out.data()))
        return std::unexpected("brotli compression failed for " + std::string(url_path));
    out.resize(out_size);
    return out;
}

std::string csp_sha256_source(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digest_size, EVP_sha256(), nullptr);
    // Base64 turns every 3 bytes, rounded up, into 4 characters, and EVP_EncodeBlock adds a NUL.
    // The 32-byte digest gives 44 characters; `length` leaves the NUL out.
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
    const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
    return "'sha256-" +
           std::string(reinterpret_cast<const char*>(base64.data()),
                       static_cast<std::size_t>(length)) +
           "'";
}

std::string csp_sha256_source(std::string_view text) {
    return csp_sha256_source(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace assetgen
