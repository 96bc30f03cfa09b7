#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "asset_table_builder.hpp"

namespace assetgen {

// File names the asset table is written to, inside the output folder.
inline constexpr std::string_view TABLE_SOURCE_NAME = "asset_table_data.cpp";
inline constexpr std::string_view BLOB_ASM_NAME = "asset_table_blob.S";
inline constexpr std::string_view BLOB_NAME = "asset_table_blob.bin";

// Writes the table as C++ source (paths, slots, hashes) plus the compressed streams as
// one binary blob pulled in by an assembler stub, which keeps megabytes of data out of
// the C++ compiler.
[[nodiscard]] std::expected<void, std::string> write_asset_table_sources(
    const GeneratedTable& table,
    const std::filesystem::path& out_dir);

// Writes `bytes` as a constant C++ array `name` of namespace context, for small
// data such as the window icon's pixels.
[[nodiscard]] std::expected<void, std::string> write_byte_array_source(
    std::span<const std::uint8_t> bytes,
    std::string_view include,
    std::string_view name,
    const std::filesystem::path& out_file);

// `text` as a C++ string literal; every byte outside printable ASCII is an octal escape.
[[nodiscard]] std::string cpp_string_literal(std::string_view text);

// Writes `content` unless the file already holds exactly that, so an unchanged table
// does not rebuild its dependants.
[[nodiscard]] std::expected<void, std::string> write_if_changed(const std::filesystem::path& path,
                                                                std::string_view content);

}  // namespace assetgen
