/*
 * Orders script paths by the chunk graph of a JSON manifest. parse_manifest gives each chunk a
 * role and records the depth-first order in which the entries reach it. order_scripts sorts by
 * role, then by that rank, then by path, and finally moves scripts behind their static imports.
 * The manifest affects only the order: the result holds exactly the paths passed in.
 */
#include "script_order.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// The numbers are the sort order: scripts the manifest gives no other role come first, entries
// last.
enum class Role { asset = 0, lazy_chunk = 1, shared_chunk = 2, entry = 3 };

struct Chunk {
    std::string file;                  // URL path, "/assets/x.js"
    std::vector<std::string> imports;  // manifest keys
    Role role = Role::asset;
};

struct Manifest {
    std::map<std::string, Chunk> by_key;
    std::vector<std::string> discovery;  // keys in the order the entries reach them
};

// A missing field, a value that is not an array and items that are not strings all count as
// nothing, so callers need not check optional lists.
std::vector<std::string> string_list(const Json& node, const char* field) {
    std::vector<std::string> out;
    if (node.contains(field) && node[field].is_array())
        for (const auto& item : node[field])
            if (item.is_string())
                out.push_back(item.get<std::string>());
    return out;
}

// Records a key before its imports, and static imports before dynamic ones. If e imports b, b
// imports d and e loads c dynamically, the order is e, b, d, c. `seen` ends import cycles and
// keeps the first position of a chunk reached twice.
void discover(const Json& manifest,
              const std::string& key,
              std::set<std::string>& seen,
              std::vector<std::string>& order) {
    if (!manifest.contains(key) || !seen.insert(key).second)
        return;
    order.push_back(key);
    const Json& node = manifest[key];
    for (const char* field : {"imports", "dynamicImports"})
        for (const std::string& next : string_list(node, field))
            discover(manifest, next, seen, order);
}

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
    Manifest out;
    if (text.empty())
        return out;
    // The false turns exceptions off; malformed text yields a discarded value instead.
    Json manifest = Json::parse(text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object())
        return std::unexpected("the build manifest is not a JSON object");

    // Collected in a pass of its own, because a chunk may stand in the manifest before the one
    // that imports it.
    std::set<std::string> imported;
    for (const auto& [key, node] : manifest.items())
        for (const std::string& dep : string_list(node, "imports"))
            imported.insert(dep);

    for (const auto& [key, node] : manifest.items()) {
        if (!node.is_object() || !node.contains("file") || !node["file"].is_string())
            return std::unexpected("build manifest entry without a file: " + key);
        Chunk chunk{"/" + node["file"].get<std::string>(), string_list(node, "imports")};
        // The first match wins: an entry that is also loaded dynamically stays an entry, and a
        // lazy chunk that is also imported statically stays lazy.
        if (node.value("isEntry", false))
            chunk.role = Role::entry;
        else if (node.value("isDynamicEntry", false))
            chunk.role = Role::lazy_chunk;
        else if (imported.contains(key))
            chunk.role = Role::shared_chunk;
        out.by_key.emplace(key, std::move(chunk));
    }

    // Shared by all entries, so a chunk that two of them reach keeps the rank from the earlier
    // entry in the manifest.
    std::set<std::string> seen;
    for (const auto& [key, node] : manifest.items())
        if (node.value("isEntry", false))
            discover(manifest, key, seen, out.discovery);
    return out;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> order_scripts(
    std::vector<std::string> script_paths,
    std::string_view manifest_json) {
    auto manifest = parse_manifest(manifest_json);
    if (!manifest)
        return std::unexpected(manifest.error());

    struct Item {
        std::string path;
        Role role = Role::asset;
        // Scripts that no entry reaches sort last within their role.
        std::size_t discovered = SIZE_MAX;
        std::vector<std::string> import_paths;
    };
    // Points into manifest->by_key, which is not changed from here on and outlives this map.
    std::map<std::string, const Chunk*> chunk_by_path;
    std::map<std::string, std::size_t> rank_by_path;
    for (const auto& [key, chunk] : manifest->by_key)
        chunk_by_path.emplace(chunk.file, &chunk);
    // at() finds every key: discover records only keys of the manifest, and each of those received
    // a chunk. If two keys share a file, emplace keeps the lower rank.
    for (std::size_t i = 0; i < manifest->discovery.size(); ++i)
        rank_by_path.emplace(manifest->by_key.at(manifest->discovery[i]).file, i);

    std::vector<Item> items;
    for (std::string& path : script_paths) {
        Item item{path};
        if (auto it = chunk_by_path.find(path); it != chunk_by_path.end()) {
            item.role = it->second->role;
            // Imports are manifest keys, while the pass below compares URL paths, so they are
            // translated here. Keys without a chunk are dropped.
            for (const std::string& key : it->second->imports)
                if (auto dep = manifest->by_key.find(key); dep != manifest->by_key.end())
                    item.import_paths.push_back(dep->second.file);
        }
        if (auto it = rank_by_path.find(path); it != rank_by_path.end())
            item.discovered = it->second;
        items.push_back(std::move(item));
    }
    std::ranges::stable_sort(items, [](const Item& a, const Item& b) {
        if (a.role != b.role)
            return a.role < b.role;
        if (a.discovered != b.discovered)
            return a.discovered < b.discovered;
        return a.path < b.path;
    });

    // Stable topological pass: take the first script whose imports are all placed.
    std::vector<std::string> ordered;
    std::set<std::string> placed;
    std::set<std::string> present;
    for (const Item& item : items)
        present.insert(item.path);
    // Each round removes one script and searches again from the front. With a before b and a
    // importing b, the first round skips a and takes b, the second takes a.
    while (!items.empty()) {
        auto ready = std::ranges::find_if(items, [&](const Item& item) {
            return std::ranges::all_of(item.import_paths, [&](const std::string& dep) {
                // Imports outside the given list will never be placed, and a script cannot wait
                // for itself; without these two cases both would look like a cycle.
                return placed.contains(dep) || !present.contains(dep) || dep == item.path;
            });
        });
        if (ready == items.end())
            ready = items.begin();  // an import cycle: keep the role order
        placed.insert(ready->path);
        ordered.push_back(ready->path);
        items.erase(ready);
    }
    return ordered;
}

}  // namespace assetgen
