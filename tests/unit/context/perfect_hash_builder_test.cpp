/*
 * Builds perfect hash layouts from sets of asset paths and looks every key up again with
 * context::perfect_hash_slot, so that the builder and the runtime lookup are held to the same
 * rule. The hash key used for building must also be used for the lookup.
 */
#include "perfect_hash_builder.hpp"

#include <gtest/gtest.h>

#include <set>

#include "context/perfect_hash.hpp"

namespace assetgen {
namespace {

std::vector<std::string> sample_paths(std::size_t count) {
    std::vector<std::string> paths{"/index.html"};
    for (std::size_t i = 1; i < count; ++i)
        paths.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
    return paths;
}

TEST(PerfectHashBuilder, PlacesEveryKeyInItsOwnSlotFoundByTheRuntimeRule) {
    // 5 and 6 lie on either side of the point where a second displacement is needed.
    for (const std::size_t count : {1u, 2u, 5u, 6u, 43u, 200u}) {
        const std::vector<std::string> keys = sample_paths(count);
        HashKeySequence sequence;
        std::optional<PerfectHashLayout> layout;
        std::uint64_t hash_key = 0;
        // A hash key may give no layout, so further ones are drawn. The loop ends before another
        // draw, which leaves the successful key in hash_key for the lookups below.
        for (int attempt = 0; attempt < 1000 && !layout; ++attempt)
            layout = build_perfect_hash(keys, hash_key = sequence.next());
        ASSERT_TRUE(layout) << count << " keys";

        // One displacement per five keys, rounded up: 5 keys give 9 / 5 = 1 and 6 keys give 10 / 5
        // = 2.
        EXPECT_EQ(layout->displacements.size(), (count + 4) / 5);
        ASSERT_EQ(layout->slot_to_key.size(), count);
        std::set<std::size_t> keys_seen(layout->slot_to_key.begin(), layout->slot_to_key.end());
        EXPECT_EQ(keys_seen.size(), count) << "a key placed twice or not at all";
        for (std::size_t slot = 0; slot < count; ++slot) {
            const std::string& key = keys[layout->slot_to_key[slot]];
            EXPECT_EQ(context::perfect_hash_slot(key, hash_key, layout->displacements, count), slot)
                << key;
        }
    }
}

TEST(PerfectHashBuilder, SingleKeyNeedsNoDisplacement) {
    const auto layout = build_perfect_hash({"/index.html"}, 12345);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->displacements.size(), 1u);
    EXPECT_EQ(layout->displacements[0].d1, 0u);
    EXPECT_EQ(layout->displacements[0].d2, 0u);
}

TEST(PerfectHashBuilder, EmptyKeySetGivesAnEmptyLayout) {
    const auto layout = build_perfect_hash({}, 1);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->displacements.empty());
    EXPECT_TRUE(layout->slot_to_key.empty());
}

// Equal strings hash alike under any hash key, so no displacement can separate them.
TEST(PerfectHashBuilder, DuplicateKeysCanNeverBePlaced) {
    EXPECT_FALSE(build_perfect_hash({"/a", "/a"}, 1));
}

}  // namespace
}  // namespace assetgen
