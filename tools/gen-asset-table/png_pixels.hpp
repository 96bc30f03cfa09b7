#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel: R, G, B, A
};

// Decodes a PNG file of any colour type into 8-bit straight RGBA.
[[nodiscard]] std::expected<RgbaImage, std::string> read_png_rgba(
    const std::filesystem::path& path);

}  // namespace assetgen
