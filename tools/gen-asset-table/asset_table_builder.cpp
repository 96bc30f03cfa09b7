/*
 * Turns the build output's files and manifest text into one table in memory: compressed bodies,
 * script hash sources and the layouts of two hash-and-displace maps. build_asset_table collects
 * paths and page hashes first, then find_hash_key looks for a single key that suits both maps, and
 * only after that compress_all does the slow work. The layouts hold indices into the file and page
 * lists, so these lists must keep their order until the final loops emit them in slot order. The
 * first error of a step ends the build.
 */
#include "asset_table_builder.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <optional>
#include <thread>

#include "encode.hpp"
#include "inline_scripts.hpp"
#include "perfect_hash_builder.hpp"
#include "script_order.hpp"

namespace assetgen {
namespace {

// Enough tries that a failure means something is wrong with the keys (duplicates).
constexpr int MAX_HASH_KEY_TRIES = 10000;

// Brotli at its highest quality is slow; spread the files over a few threads.
std::expected<std::vector<std::vector<std::uint8_t>>, std::string> compress_all(
    const std::vector<SourceFile>& files) {
    // One element per file, sized up front: each thread writes only the element of the file it
    // claimed and the vector never reallocates, so no lock is needed.
    std::vector<std::expected<std::vector<std::uint8_t>, std::string>> results(files.size());
    // Largest first, so one big bundle does not start last and hold up the rest.
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices by a projected size: files of 10, 500 and 40 bytes give the order 1, 2, 0.
    std::ranges::stable_sort(order, std::greater{},
                             [&](std::size_t i) { return files[i].bytes.size(); });
    std::atomic<std::size_t> next{0};
    // hardware_concurrency() may return 0 when the count is unknown; the clamp then still leaves
    // one worker.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    {
        // The jthread destructors join, so the end of this scope waits for every worker before the
        // results are read.
        std::vector<std::jthread> pool;
        for (unsigned w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                // The atomic increment hands each position to exactly one thread. A worker that
                // draws a position past the end stops.
                for (std::size_t n = next++; n < order.size(); n = next++)
                    results[order[n]] =
                        brotli_compress(files[order[n]].bytes, files[order[n]].url_path);
            });
    }
    std::vector<std::vector<std::uint8_t>> out;
    // Walks in input order, not size order, so with several failures the reported one does not
    // depend on thread timing.
    for (auto& result : results) {
        if (!result)
            return std::unexpected(result.error());
        out.push_back(std::move(*result));
    }
    return out;
}

// Both layouts must come from the same key, so a failure of either one discards the attempt. The
// output parameters are written only on success. An empty page list fits under every key, which
// leaves the assets alone to decide.
std::optional<std::uint64_t> find_hash_key(const std::vector<std::string>& asset_keys,
                                           const std::vector<std::string>& page_keys,
                                           PerfectHashLayout& assets,
                                           PerfectHashLayout& pages) {
    HashKeySequence keys;
    for (int attempt = 0; attempt < MAX_HASH_KEY_TRIES; ++attempt) {
        const std::uint64_t key = keys.next();
        auto a = build_perfect_hash(asset_keys, key);
        if (!a)
            continue;
        auto p = build_perfect_hash(page_keys, key);
        if (!p)
            continue;
        assets = std::move(*a);
        pages = std::move(*p);
        return key;
    }
    return std::nullopt;
}

}  // namespace

std::expected<GeneratedTable, std::string> build_asset_table(const std::vector<SourceFile>& files,
                                                             std::string_view manifest_json) {
    if (files.empty())
        return std::unexpected(std::string("the build output holds no files"));

    std::vector<std::string> script_paths;
    std::vector<std::string> asset_keys;
    for (const SourceFile& file : files) {
        asset_keys.push_back(file.url_path);
        if (is_script_path(file.url_path))
            script_paths.push_back(file.url_path);
    }
    auto script_order = order_scripts(script_paths, manifest_json);
    if (!script_order)
        return std::unexpected(script_order.error());

    GeneratedTable table;
    for (const std::string& path : *script_order) {
        // The search cannot miss: order_scripts returns only paths it was given, and those were
        // taken from `files`.
        const auto file = std::ranges::find(files, path, &SourceFile::url_path);
        table.global_script_hashes.push_back(csp_sha256_source(file->bytes));
    }

    std::vector<StoredPage> pages;
    for (const SourceFile& file : files) {
        if (!is_html_path(file.url_path))
            continue;
        const std::string_view html(reinterpret_cast<const char*>(file.bytes.data()),
                                    file.bytes.size());
        StoredPage page{file.url_path, {}};
        for (const std::string& body : inline_script_bodies(html))
            page.inline_script_hashes.push_back(csp_sha256_source(body));
        // Pages without inline scripts get no entry, so the page map is sized by the remaining
        // pages only.
        if (!page.inline_script_hashes.empty())
            pages.push_back(std::move(page));
    }
    // Built once `pages` is complete, so that index i means the same page in both lists; the page
    // layout is read back by that index.
    std::vector<std::string> page_keys;
    for (const StoredPage& page : pages)
        page_keys.push_back(page.url_path);

    PerfectHashLayout asset_layout;
    PerfectHashLayout page_layout;
    const auto key = find_hash_key(asset_keys, page_keys, asset_layout, page_layout);
    if (!key)
        return std::unexpected(std::string("no hash key places every path in its own slot"));
    table.hash_key = *key;
    table.asset_displacements = asset_layout.displacements;
    table.page_displacements = page_layout.displacements;

    auto compressed = compress_all(files);
    if (!compressed)
        return std::unexpected(compressed.error());
    // slot_to_key names each file once, so each body is moved from only once. With {2, 0, 1}, file
    // 2 lands in slot 0.
    for (const std::size_t index : asset_layout.slot_to_key)
        table.assets.push_back(StoredAsset{files[index].url_path, std::move((*compressed)[index]),
                                           files[index].bytes.size()});
    for (const std::size_t index : page_layout.slot_to_key)
        table.pages.push_back(std::move(pages[index]));
    return table;
}

}  // namespace assetgen
