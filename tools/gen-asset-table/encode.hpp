#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Window of every stored stream: 22 bits (4 MiB less 16 bytes), declared in its header.
inline constexpr int ASSET_WINDOW_BITS = 22;

// One complete Brotli stream of `bytes` at the highest quality.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(
    std::span<const std::uint8_t> bytes,
    std::string_view url_path);

// "'sha256-" + Base64 of the SHA-256 digest + "'", ready for a policy source list.
[[nodiscard]] std::string csp_sha256_source(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string csp_sha256_source(std::string_view text);

}  // namespace assetgen
