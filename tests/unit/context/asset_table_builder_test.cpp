/*
 * Runs the asset table generator on the placeholder page and checks the result with the context
 * library's own slot function and brotli decoder. The files are read, combined with the build
 * manifest into a table, and each stored asset is traced back to its file on disk.
 */
#include "asset_table_builder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "context/brotli_stream.hpp"
#include "context/perfect_hash.hpp"
#include "encode.hpp"

namespace assetgen {
namespace {

const std::filesystem::path PLACEHOLDER = BRIMLY_PLACEHOLDER_PAGE_DIR;

std::string read_text(const std::filesystem::path& path) {
    // Binary mode keeps the bytes unchanged, so sizes can be compared. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The placeholder page stands in when there is no web interface, so its table must be
// as complete as the real one.
TEST(AssetTableBuilder, PlaceholderPageBecomesACompleteTable) {
    auto files = read_source_files(PLACEHOLDER);
    ASSERT_TRUE(files) << files.error();
    auto table = build_asset_table(*files, read_text(PLACEHOLDER / ".vite/manifest.json"));
    ASSERT_TRUE(table) << table.error();

    ASSERT_EQ(table->assets.size(), 3u) << "the build manifest folder is not served";
    // One displacement serves up to five assets, rounded up, so three assets need one.
    ASSERT_EQ(table->asset_displacements.size(), 1u);
    for (std::size_t slot = 0; slot < table->assets.size(); ++slot) {
        const StoredAsset& asset = table->assets[slot];
        // Lookup goes straight to the computed slot, so an asset stored anywhere else would not be
        // found.
        EXPECT_EQ(context::perfect_hash_slot(asset.url_path, table->hash_key,
                                             table->asset_displacements, table->assets.size()),
                  slot);
        // The leading slash must go: joining an absolute path would discard the PLACEHOLDER
        // folder.
        const std::string original = read_text(PLACEHOLDER / asset.url_path.substr(1));
        EXPECT_EQ(asset.size, original.size()) << asset.url_path;
        const auto decoded = context::brotli_decompress(asset.compressed, asset.size);
        ASSERT_TRUE(decoded) << asset.url_path;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), original) << asset.url_path;
    }

    EXPECT_EQ(
        table->global_script_hashes,
        std::vector<std::string>{csp_sha256_source(read_text(PLACEHOLDER / "assets/main.js"))});
    ASSERT_EQ(table->pages.size(), 1u);
    EXPECT_EQ(table->pages[0].url_path, "/index.html");
    EXPECT_EQ(table->pages[0].inline_script_hashes.size(), 1u);
    ASSERT_EQ(table->page_displacements.size(), 1u);
    // A single page has only slot 0 to land in, so no displacement is needed.
    EXPECT_EQ(table->page_displacements[0].d1, 0u);
    EXPECT_EQ(table->page_displacements[0].d2, 0u);
}

TEST(AssetTableBuilder, EmptyBuildOutputIsAnError) {
    EXPECT_FALSE(build_asset_table({}, ""));
}

}  // namespace
}  // namespace assetgen
