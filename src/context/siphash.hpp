#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace context {

// The 128-bit result of SipHash: `low` is the first output word, `high` the second,
// so that the pair read as one little-endian number is low + high * 2^64.
struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

// SipHash-1-3 with 128-bit output (one compression round, three finalisation rounds).
// Pure function; safe from any thread.
[[nodiscard]] Hash128 siphash13_128(std::span<const std::uint8_t> data,
                                    std::uint64_t key0,
                                    std::uint64_t key1);
[[nodiscard]] Hash128 siphash13_128(std::string_view data, std::uint64_t key0, std::uint64_t key1);

}  // namespace context
