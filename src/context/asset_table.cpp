#include "context/asset_table.hpp"

#include "context/brotli_stream.hpp"

namespace brimly::context {

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const {
    const AssetEntry* entry = assets.find(path);
    if (!entry)
        return std::nullopt;
    return brotli_decompress(entry->data);
}

std::vector<CspHashEntry> AssetTable::csp_hashes(std::string_view path) const {
    std::vector<CspHashEntry> out(global_script_hashes.begin(), global_script_hashes.end());
    if (const PageHashes* page = page_hashes.find(path))
        out.insert(out.end(), page->hashes.begin(), page->hashes.end());
    return out;
}

}  // namespace brimly::context
