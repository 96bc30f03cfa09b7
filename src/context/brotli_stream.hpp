#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "framework/assets.hpp"

namespace context {

// Decodes one complete Brotli stream (RFC 7932) that holds exactly `decoded_size`
// bytes, straight into a buffer of that size. Gives nothing when the stream is
// malformed, truncated, followed by stray bytes, or decodes to any other length.
// Each call has its own decoder state, so any number may run at once.
[[nodiscard]] std::optional<framework::AssetBytes> brotli_decompress(
    std::span<const std::uint8_t> stream,
    std::size_t decoded_size);

}  // namespace context
