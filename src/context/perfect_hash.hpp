#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace context {

// One bucket's displacement pair of the hash-and-displace index.
struct Displacement {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// The three hash parts a key contributes to its bucket and slot.
struct KeyHash {
    std::uint32_t g = 0;   // picks the bucket
    std::uint32_t f1 = 0;  // multiplied by d1
    std::uint32_t f2 = 0;  // added to d2
};

// SipHash-1-3/128 of the key's bytes with keys (0, hash_key), split into g, f1, f2.
[[nodiscard]] KeyHash hash_key_parts(std::string_view key, std::uint64_t hash_key);

// The slot a key falls into, given its bucket's displacement pair.
[[nodiscard]] constexpr std::size_t displaced_slot(const KeyHash& h,
                                                   Displacement d,
                                                   std::size_t slot_count) {
    const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;  // wraps modulo 2^32 on purpose
    return mixed % slot_count;
}

// Where `key` would sit in a table of `slot_count` slots; the caller still compares the
// stored key, since every key maps to some slot. Requires non-empty displacements and
// slot_count > 0.
[[nodiscard]] std::size_t perfect_hash_slot(std::string_view key,
                                            std::uint64_t hash_key,
                                            std::span<const Displacement> displacements,
                                            std::size_t slot_count);

}  // namespace context
