/*
 * Serves embedded files and their script hashes from constant tables found by perfect hashing.
 * Look-ups return views into that data, and copies are made only for results handed out:
 * decompressed bytes and hash strings.
 */
#include "context/asset_table.hpp"

#include "context/brotli_stream.hpp"

namespace context {
namespace {

framework::CspHashEntry to_entry(const StoredCspHash& hash) {
    return framework::CspHashEntry{hash.kind, std::string(hash.text)};
}

}  // namespace

std::optional<framework::AssetBytes> AssetTable::get(std::string_view path) const {
    const AssetEntry* entry = m_assets.find(path);
    if (!entry)
        return std::nullopt;
    // entry->size sets the output buffer, so data and size must be regenerated together.
    return brotli_decompress(entry->data, entry->size);
}

void AssetTable::iter(
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const {
    for (const AssetEntry& entry : m_assets.entries)
        visit(entry.path, entry.data);
}

std::vector<framework::CspHashEntry> AssetTable::csp_hashes(std::string_view path) const {
    std::vector<framework::CspHashEntry> out;
    for (const StoredCspHash& hash : m_global_script_hashes)
        out.push_back(to_entry(hash));
    // A path without page hashes is no error: it still gets the global script hashes.
    if (const PageHashes* page = m_page_hashes.find(path))
        for (const StoredCspHash& hash : page->hashes)
            out.push_back(to_entry(hash));
    return out;
}

}  // namespace context
