/*
 * Builds a minimal perfect hash, in which n keys fill exactly n slots. build_perfect_hash groups
 * the keys into buckets, then searches for each bucket a displacement pair that sends all its
 * members to free slots. Some hash keys fail, so HashKeySequence supplies further candidates. A
 * lookup must use the same hash key, bucket count and slot formula to reach the same slots.
 */
#include "perfect_hash_builder.hpp"

#include <algorithm>
#include <numeric>

namespace assetgen {

using context::Displacement;
using context::KeyHash;

// 11 keys give (11 + 4) / 5 = 3 buckets, and no keys give none.
std::size_t bucket_count_for(std::size_t key_count) {
    return (key_count + 4) / 5;
}

std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys,
                                                    std::uint64_t hash_key) {
    const std::size_t n = keys.size();
    PerfectHashLayout layout;
    layout.displacements.resize(bucket_count_for(n));
    layout.slot_to_key.assign(n, SIZE_MAX);
    // Returns before the modulo below, which would divide by zero buckets.
    if (n == 0)
        return layout;

    std::vector<KeyHash> hashes;
    hashes.reserve(n);
    for (const std::string& key : keys)
        hashes.push_back(context::hash_key_parts(key, hash_key));

    const std::size_t bucket_total = layout.displacements.size();
    std::vector<std::vector<std::size_t>> buckets(bucket_total);
    for (std::size_t i = 0; i < n; ++i)
        buckets[hashes[i].g % bucket_total].push_back(i);

    // Fullest buckets first, while most slots are still free.
    std::vector<std::size_t> bucket_order(bucket_total);
    std::iota(bucket_order.begin(), bucket_order.end(), 0);
    std::ranges::stable_sort(bucket_order, [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    std::vector<bool> taken(n, false);
    std::vector<std::size_t> slots;
    for (const std::size_t b : bucket_order) {
        const std::vector<std::size_t>& members = buckets[b];
        if (members.empty())
            continue;
        bool placed = false;
        // Tries up to n * n pairs, d2 fastest: for n = 3 from {0, 0} to {2, 2}. `placed` ends both
        // loops.
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                slots.clear();
                for (const std::size_t key : members) {
                    const std::size_t slot = context::displaced_slot(hashes[key], {d1, d2}, n);
                    // `taken` is updated only once the whole bucket fits, so members that collide
                    // with each other must be caught through `slots`.
                    if (taken[slot] || std::ranges::find(slots, slot) != slots.end())
                        break;
                    slots.push_back(slot);
                }
                // A short list means some member collided. Nothing has been marked yet, so there
                // is nothing to undo.
                if (slots.size() != members.size())
                    continue;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    taken[slots[i]] = true;
                    layout.slot_to_key[slots[i]] = members[i];
                }
                layout.displacements[b] = Displacement{d1, d2};
                placed = true;
            }
        }
        // Equal keys share a bucket and a slot under every pair, so duplicates always end here,
        // whatever the hash key.
        if (!placed)
            return std::nullopt;
    }
    return layout;
}

std::uint64_t HashKeySequence::next() {
    // splitmix64
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    // Each mixing step is invertible, so distinct states give distinct candidates.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace assetgen
