/*
 * Compares the asset table embedded in the program with the folder it was built from, then tries a
 * small handmade table with a damaged stream. The helpers work out the expected side
 * independently: paths by walking the folder, content by reading the files, and script hashes
 * through OpenSSL. The tests hold these against the stored entries, the lookup, the decompressed
 * bytes and the policy hashes for each page. The folder must still match the build, or the
 * comparisons fail.
 */
#include "context/asset_table.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "context/embedded_assets.hpp"
#include "inline_scripts.hpp"

namespace context {
namespace {
namespace fs = std::filesystem;

const fs::path SOURCE_DIR = BRIMLY_ASSET_SOURCE_DIR;

std::vector<std::uint8_t> read_source(std::string_view url_path) {
    std::ifstream in(SOURCE_DIR / fs::path(url_path.substr(1)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> source_paths() {
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(SOURCE_DIR);
         it != fs::recursive_directory_iterator(); ++it) {
        // Skips names that start with a dot. For a folder, the call below also keeps the walk from
        // entering it, so the build manifest folder is left out together with its content. The
        // loop uses the iterator itself because a range-based for would give no access to this
        // call.
        if (it->path().filename().string().starts_with(".")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file())
            out.insert("/" + it->path().lexically_relative(SOURCE_DIR).generic_string());
    }
    return out;
}

std::string sha256_source(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, 32> digest{};
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
    // Base64 turns 32 bytes into 44 characters, and EVP_EncodeBlock adds a terminating zero, hence
    // 45. That zero is what allows the buffer to be read as a C string.
    std::array<unsigned char, 45> base64{};
    EVP_EncodeBlock(base64.data(), digest.data(), 32);
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data())) + "'";
}

bool is_script(std::string_view path) {
    return path.ends_with(".js") || path.ends_with(".mjs");
}

TEST(EmbeddedAssets, HoldsEveryBuiltFileOnce) {
    const AssetTable table = embedded_asset_table();
    std::set<std::string> stored;
    for (const AssetEntry& entry : table.entries())
        stored.insert(std::string(entry.path));
    // The set drops duplicates, so a smaller size than the entry list means that a path occurs
    // twice.
    EXPECT_EQ(stored.size(), table.entries().size()) << "a path stored twice";
    EXPECT_EQ(stored, source_paths());
    EXPECT_TRUE(stored.contains("/index.html"));
    // One displacement per five entries, rounded up: 6 entries give (6 + 4) / 5 = 2.
    EXPECT_EQ(table.asset_map().displacements.size(), (table.entries().size() + 4) / 5);
}

TEST(EmbeddedAssets, IterVisitsEveryEntryInSlotOrder) {
    const AssetTable table = embedded_asset_table();
    std::vector<std::string_view> visited;
    table.iter([&](std::string_view path, std::span<const std::uint8_t> stored) {
        // Equal pointers show that iter passes on the stored, still compressed bytes without
        // copying or decoding them.
        EXPECT_EQ(stored.data(), table.asset_map().find(path)->data.data()) << path;
        visited.push_back(path);
    });
    ASSERT_EQ(visited.size(), table.entries().size());
    for (std::size_t i = 0; i < visited.size(); ++i)
        EXPECT_EQ(visited[i], table.entries()[i].path);
}

TEST(EmbeddedAssets, EveryStoredStreamDecompressesToTheFileItCameFrom) {
    const AssetTable table = embedded_asset_table();
    for (const AssetEntry& entry : table.entries()) {
        // Has to be fatal, because the next check reads the first byte.
        ASSERT_FALSE(entry.data.empty()) << entry.path;
        // Header bits 1, 101: a declared window of 22 bits.
        EXPECT_EQ(entry.data[0] & 0x0f, 0x0b) << entry.path;
        const auto bytes = table.get(entry.path);
        ASSERT_TRUE(bytes) << entry.path;
        EXPECT_EQ(bytes->size(), entry.size) << entry.path;
        EXPECT_TRUE(std::ranges::equal(*bytes, read_source(entry.path))) << entry.path;
    }
}

TEST(EmbeddedAssets, LookupIsExact) {
    const AssetTable table = embedded_asset_table();
    for (const AssetEntry& entry : table.entries()) {
        // Compares addresses, so the lookup must return this very entry and not just one with the
        // same path.
        EXPECT_EQ(table.asset_map().find(entry.path), &entry);
        std::string upper(entry.path);
        std::ranges::transform(upper, upper.begin(), [](char c) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        });
        // A path without lower-case letters would equal its upper-case form and rightly be found,
        // so it is left out.
        if (upper != entry.path) {
            EXPECT_FALSE(table.get(upper)) << upper;
        }
        EXPECT_FALSE(table.get(std::string(entry.path) + "/")) << entry.path;
    }
    // The table supplies no default page for "/", adds no leading slash and strips no query; only
    // the exact stored path is found.
    for (const char* absent : {"", "/", "index.html", "/settings", "/index.html?x=1"})
        EXPECT_FALSE(table.get(absent)) << absent;
}

TEST(EmbeddedAssets, PagePolicyGetsEveryScriptHashThenTheInlineOnes) {
    const AssetTable table = embedded_asset_table();
    std::set<std::string> expected_globals;
    for (const AssetEntry& entry : table.entries())
        if (is_script(entry.path))
            expected_globals.insert(sha256_source(read_source(entry.path)));
    std::vector<std::string> globals;
    for (const StoredCspHash& hash : table.global_script_hashes()) {
        EXPECT_EQ(hash.kind, framework::CspHashKind::script);
        // 44 base64 characters, the eight of 'sha256- with its opening quote, and the closing
        // quote make 53.
        EXPECT_EQ(hash.text.size(), 53u);
        globals.emplace_back(hash.text);
    }
    // The sets ignore the order in which the hashes are stored; the size check after it rules out
    // duplicates.
    EXPECT_EQ(std::set(globals.begin(), globals.end()), expected_globals);
    EXPECT_EQ(globals.size(), expected_globals.size());

    const std::vector<std::uint8_t> page = read_source("/index.html");
    // Starts from the hashes in stored order, since the page's list must repeat exactly that order
    // before its inline script.
    std::vector<std::string> expected_page = globals;
    for (const std::string& body : assetgen::inline_script_bodies(
             std::string_view(reinterpret_cast<const char*>(page.data()), page.size())))
        expected_page.push_back(sha256_source(
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
    ASSERT_EQ(expected_page.size(), globals.size() + 1) << "the page has one inline script";

    auto texts = [](const std::vector<framework::CspHashEntry>& entries) {
        std::vector<std::string> out;
        for (const framework::CspHashEntry& e : entries) {
            EXPECT_EQ(e.kind, framework::CspHashKind::script);
            out.push_back(e.text);
        }
        return out;
    };
    EXPECT_EQ(texts(table.csp_hashes("/index.html")), expected_page);
    // A path that is not a known page still gets the hashes of the script files, just without
    // inline ones. The capitals below show that pages are matched by exact case too.
    EXPECT_EQ(texts(table.csp_hashes("/assets/other.html")), globals);
    EXPECT_EQ(texts(table.csp_hashes("/INDEX.HTML")), globals);
}

TEST(AssetTable, MalformedStreamGivesNothingLikeAMissingPath) {
    // This stream cannot be decoded, so get() must return nothing even though the path exists in
    // the table.
    static constexpr std::uint8_t broken[] = {0x1b, 0xff, 0xff, 0xff};
    static constexpr std::uint8_t empty_stream[] = {0x06};  // valid stream of zero bytes
    // Static, like the arrays it refers to, so the data outlives the table that is built on it.
    static const AssetEntry entries[] = {{"/broken.js", broken, 10},
                                         {"/empty.txt", empty_stream, 0}};
    static constexpr Displacement displacements[] = {{0, 0}};

    // Two keys, one bucket: try keys until the pair lands in distinct slots in this order.
    std::uint64_t key = 0;
    // An entry is found only in the slot its path hashes to, so the array order above must agree
    // with the key. The search stops at the first key that puts /broken.js in slot 0 and
    // /empty.txt in slot 1.
    while (perfect_hash_slot("/broken.js", key, displacements, 2) != 0 ||
           perfect_hash_slot("/empty.txt", key, displacements, 2) != 1)
        ++key;
    const AssetTable table({entries, key, displacements}, {}, {});
    EXPECT_FALSE(table.get("/broken.js"));
    const auto empty = table.get("/empty.txt");
    // A stored empty file is a result with no bytes, which callers can tell apart from the missing
    // result above.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The table was given neither script hashes nor pages, so the list is empty.
    EXPECT_TRUE(table.csp_hashes("/index.html").empty());
}

}  // namespace
}  // namespace context
