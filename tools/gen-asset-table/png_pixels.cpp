/*
 * Decodes a PNG into packed RGBA pixels through libpng's simplified API and turns its failures
 * into messages that begin with the path.
 */
#include "png_pixels.hpp"

#include <png.h>

namespace assetgen {

std::expected<RgbaImage, std::string> read_png_rgba(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::unexpected(path.string() + ": " + image.message);
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 asks for rows without padding.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string message = path.string() + ": " + image.message;
        png_image_free(&image);
        return std::unexpected(message);
    }
    return out;
}

}  // namespace assetgen
