#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace context {

// Decodes one complete Brotli stream (RFC 7932). Gives nothing when the stream is
// malformed, truncated or followed by stray bytes. Each call has its own decoder
// state, so any number may run at once.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> stream);

}  // namespace context
