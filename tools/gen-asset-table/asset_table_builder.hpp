#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "context/perfect_hash.hpp"
#include "source_files.hpp"

namespace assetgen {

struct StoredAsset {
    std::string url_path;
    std::vector<std::uint8_t> compressed;
    std::size_t size = 0;  // of the file before compression
};

struct StoredPage {
    std::string url_path;
    std::vector<std::string> inline_script_hashes;
};

// Everything the generated source holds, maps already in slot order.
struct GeneratedTable {
    std::uint64_t hash_key = 0;
    std::vector<context::Displacement> asset_displacements;
    std::vector<StoredAsset> assets;
    std::vector<std::string> global_script_hashes;
    std::vector<context::Displacement> page_displacements;
    std::vector<StoredPage> pages;
};

// Compresses every file, hashes every script (in the order of `order_scripts`) and every
// page's inline scripts, and finds one hash key that places both maps without collision.
[[nodiscard]] std::expected<GeneratedTable, std::string> build_asset_table(
    const std::vector<SourceFile>& files,
    std::string_view manifest_json);

}  // namespace assetgen
