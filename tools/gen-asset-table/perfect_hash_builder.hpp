#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "context/perfect_hash.hpp"

namespace assetgen {

// A collision-free hash-and-displace index over a set of keys.
struct PerfectHashLayout {
    std::vector<context::Displacement> displacements;  // one per bucket of five keys
    std::vector<std::size_t> slot_to_key;              // slot i holds keys[slot_to_key[i]]
};

// The number of buckets for `key_count` keys: one for every five, rounded up.
[[nodiscard]] std::size_t bucket_count_for(std::size_t key_count);

// Places `keys` (distinct) with `hash_key`, or nothing when some bucket finds no
// displacement pair that avoids every taken slot; the caller then tries another key.
[[nodiscard]] std::optional<PerfectHashLayout> build_perfect_hash(
    const std::vector<std::string>& keys,
    std::uint64_t hash_key);

// A deterministic sequence of candidate keys, so the same input gives the same table.
class HashKeySequence {
  public:
    [[nodiscard]] std::uint64_t next();

  private:
    std::uint64_t m_state = 0x6272696d6c790001ULL;
};

}  // namespace assetgen
