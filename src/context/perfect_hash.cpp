/*
 * Turns a key into a table slot: one 128-bit hash yields a bucket number and two values that the
 * bucket's displacement pair shifts into place.
 */
#include "context/perfect_hash.hpp"

#include "context/siphash.hpp"

namespace context {

KeyHash hash_key_parts(std::string_view key, std::uint64_t hash_key) {
    const Hash128 h = siphash13_128(key, 0, hash_key);
    // With low = 0x0000000200000003, g is 2 and f1 is 3; the upper half of high goes unused.
    return KeyHash{static_cast<std::uint32_t>(h.low >> 32), static_cast<std::uint32_t>(h.low),
                   static_cast<std::uint32_t>(h.high)};
}

std::size_t perfect_hash_slot(std::string_view key,
                              std::uint64_t hash_key,
                              std::span<const Displacement> displacements,
                              std::size_t slot_count) {
    const KeyHash h = hash_key_parts(key, hash_key);
    return displaced_slot(h, displacements[h.g % displacements.size()], slot_count);
}

}  // namespace context
