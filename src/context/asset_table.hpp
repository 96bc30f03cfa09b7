#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/perfect_hash.hpp"

namespace brimly::context {

enum class CspHashKind : std::uint64_t { script = 0, style = 1 };

// A source ready for a policy's source list: "'sha256-<base64>'".
struct CspHashEntry {
    CspHashKind kind = CspHashKind::script;
    std::string_view text;
};

// One embedded file: its URL path and the file as one Brotli stream.
struct AssetEntry {
    std::string_view path;
    std::span<const std::uint8_t> data;
};

// The inline-script hashes of one HTML page.
struct PageHashes {
    std::string_view path;
    std::span<const CspHashEntry> hashes;
};

// A read-only hash-and-displace map over constant data: entries sit in the slot their
// key hashes to, so a look-up is one hash and one comparison.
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

// The web interface compiled into the program. Holds only references to constant data;
// immutable, so every operation is safe from any thread at once.
struct AssetTable {
    PerfectHashMap<AssetEntry> assets;
    std::span<const CspHashEntry> global_script_hashes;
    PerfectHashMap<PageHashes> page_hashes;

    // The file's bytes, decompressed anew on every call; nothing for an unknown path
    // or a stream that does not decode.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

    // All entries in table (slot) order, with their compressed bytes.
    [[nodiscard]] std::span<const AssetEntry> iter() const { return assets.entries; }

    // The hashes a served page's policy gains: every script asset's, then the page's own.
    [[nodiscard]] std::vector<CspHashEntry> csp_hashes(std::string_view path) const;
};

}  // namespace brimly::context
