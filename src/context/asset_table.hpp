#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/perfect_hash.hpp"
#include "framework/assets.hpp"
#include "framework/csp.hpp"

namespace context {

// A policy source kept in constant data: "'sha256-<base64>'".
struct StoredCspHash {
    framework::CspHashKind kind = framework::CspHashKind::script;
    std::string_view text;
};

// One embedded file: its URL path, the file as one Brotli stream, and the file's
// length, which the stream must decode to exactly.
struct AssetEntry {
    std::string_view path;
    std::span<const std::uint8_t> data;
    std::size_t size = 0;
};

// The inline-script hashes of one HTML page.
struct PageHashes {
    std::string_view path;
    std::span<const StoredCspHash> hashes;
};

// A read-only hash-and-displace map over constant data: entries sit in the slot their
// path hashes to, so a look-up is one hash and one comparison.
template <typename Entry>
struct PerfectHashMap {
    std::span<const Entry> entries;
    std::uint64_t hash_key = 0;
    std::span<const Displacement> displacements;

    [[nodiscard]] const Entry* find(std::string_view path) const {
        if (entries.empty() || displacements.empty())
            return nullptr;
        const Entry& candidate =
            entries[perfect_hash_slot(path, hash_key, displacements, entries.size())];
        return candidate.path == path ? &candidate : nullptr;
    }
};

// The web interface compiled into the program, served to the framework as its local
// content. Holds only references to constant data; immutable, so every operation is
// safe from any thread at once.
class AssetTable final : public framework::AssetProvider {
  public:
    AssetTable() = default;
    AssetTable(PerfectHashMap<AssetEntry> assets,
               std::span<const StoredCspHash> global_script_hashes,
               PerfectHashMap<PageHashes> page_hashes)
        : m_assets(assets),
          m_global_script_hashes(global_script_hashes),
          m_page_hashes(page_hashes) {}

    // The file's bytes, decompressed anew on every call; nothing for an unknown path
    // or a stream that does not decode to the stored length.
    [[nodiscard]] std::optional<framework::AssetBytes> get(std::string_view path) const override;

    // Every entry in slot order with its compressed bytes.
    void iter(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override;

    // Every script asset's hash, then the page's own inline-script hashes.
    [[nodiscard]] std::vector<framework::CspHashEntry> csp_hashes(
        std::string_view path) const override;

    [[nodiscard]] std::span<const AssetEntry> entries() const { return m_assets.entries; }
    [[nodiscard]] const PerfectHashMap<AssetEntry>& asset_map() const { return m_assets; }
    [[nodiscard]] std::span<const StoredCspHash> global_script_hashes() const {
        return m_global_script_hashes;
    }

  private:
    PerfectHashMap<AssetEntry> m_assets;
    std::span<const StoredCspHash> m_global_script_hashes;
    PerfectHashMap<PageHashes> m_page_hashes;
};

}  // namespace context
