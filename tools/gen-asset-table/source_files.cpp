/*
 * Walks a folder tree and loads its regular files into memory, naming each by "/" plus its path
 * relative to the root. Errors travel back as text in the unexpected value, and a file that cannot
 * be read ends the walk instead of being left out of the result. The two suffix tests work on the
 * finished URL paths and are case-sensitive, so "/A.JS" is not a script.
 */
#include "source_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace assetgen {
namespace fs = std::filesystem;

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected("cannot open " + path.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return std::unexpected("cannot read " + path.string());
    return bytes;
}

std::expected<std::vector<SourceFile>, std::string> read_source_files(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return std::unexpected("not a folder: " + root.string());

    std::vector<SourceFile> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec)
        return std::unexpected("cannot list " + root.string() + ": " + ec.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::unexpected("cannot list " + root.string() + ": " + ec.message());
        const fs::path& path = it->path();
        if (path.filename().string().starts_with(".")) {
            // Skipping the entry alone would still descend into a hidden folder, so the pending
            // recursion is cancelled before the next increment.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        auto bytes = read_file_bytes(path);
        if (!bytes)
            return std::unexpected(bytes.error());
        // The generic form uses forward slashes on Windows too: root "dist" and file
        // "dist/assets/a.js" give "/assets/a.js".
        files.push_back(SourceFile{"/" + path.lexically_relative(root).generic_string(), path,
                                   std::move(*bytes)});
    }
    // Directory iteration order is unspecified; sorting makes the result independent of it.
    std::ranges::sort(files, {}, &SourceFile::url_path);
    return files;
}

bool is_script_path(std::string_view url_path) {
    return url_path.ends_with(".js") || url_path.ends_with(".mjs");
}

bool is_html_path(std::string_view url_path) {
    return url_path.ends_with(".html");
}

}  // namespace assetgen
