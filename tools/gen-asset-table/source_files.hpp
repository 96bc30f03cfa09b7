#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// One file of the web interface's build output, named by the URL path it is served at.
struct SourceFile {
    std::string url_path;  // "/index.html", "/assets/index-abc.js"
    std::filesystem::path disk_path;
    std::vector<std::uint8_t> bytes;
};

// Every regular file under `root`, sorted by URL path. Hidden files and folders
// (".vite" with the build manifest) are build metadata and are left out.
[[nodiscard]] std::expected<std::vector<SourceFile>, std::string> read_source_files(
    const std::filesystem::path& root);

[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(
    const std::filesystem::path& path);

[[nodiscard]] bool is_script_path(std::string_view url_path);
[[nodiscard]] bool is_html_path(std::string_view url_path);

}  // namespace assetgen
