// Build-time generator: turns the web interface's build output into the embedded asset
// table, and the window icon's PNG into constant pixels.
//
//   gen-asset-table assets <build-output-dir> <out-dir>
//   gen-asset-table icon <png> <out.cpp> <width> <height>

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "asset_table_builder.hpp"
#include "png_pixels.hpp"
#include "source_files.hpp"
#include "source_writer.hpp"

namespace {

using namespace assetgen;
namespace fs = std::filesystem;

// Relative to the build output directory.
constexpr std::string_view MANIFEST_PATH = ".vite/manifest.json";

// Reads, builds and writes in that order, passing each error on unchanged. The writer runs only
// once the whole table exists, so a failed build leaves the output directory untouched.
std::expected<void, std::string> generate_assets(const fs::path& dist, const fs::path& out_dir) {
    auto files = read_source_files(dist);
    if (!files)
        return std::unexpected(files.error());
    std::string manifest;
    // A missing manifest is not an error. The text then stays empty, every script gets the same
    // role and no discovery rank, and the order falls back to the paths alone.
    if (fs::exists(dist / MANIFEST_PATH)) {
        auto bytes = read_file_bytes(dist / MANIFEST_PATH);
        if (!bytes)
            return std::unexpected(bytes.error());
        manifest.assign(bytes->begin(), bytes->end());
    }
    auto table = build_asset_table(*files, manifest);
    if (!table)
        return std::unexpected(table.error());
    return write_asset_table_sources(*table, out_dir);
}

// Width and height state what the caller expects and do not scale the image: a PNG of another size
// is refused with both sizes in the message.
std::expected<void, std::string> generate_icon(const fs::path& png,
                                               const fs::path& out,
                                               std::string_view width,
                                               std::string_view height) {
    // from_chars leaves these at zero when the text does not start with a number or the number
    // does not fit. No valid PNG has a zero dimension, so the comparison below then fails.
    std::uint32_t want_w = 0;
    std::uint32_t want_h = 0;
    std::from_chars(width.data(), width.data() + width.size(), want_w);
    std::from_chars(height.data(), height.data() + height.size(), want_h);
    auto image = read_png_rgba(png);
    if (!image)
        return std::unexpected(image.error());
    if (image->width != want_w || image->height != want_h)
        return std::unexpected(fmt::format("{} is {}x{}, expected {}x{}", png.string(),
                                           image->width, image->height, want_w, want_h));
    return write_byte_array_source(image->pixels, "context/window_icon.hpp",
                                   "DEFAULT_WINDOW_ICON_RGBA", out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    // Starts out as success; the chosen mode overwrites it.
    std::expected<void, std::string> result;
    // argc counts the program name too: 4 means the mode and two paths.
    if (mode == "assets" && argc == 4) {
        result = generate_assets(argv[2], argv[3]);
    } else if (mode == "icon" && argc == 6) {
        result = generate_icon(argv[2], argv[3], argv[4], argv[5]);
    } else {
        std::fputs(
            "usage: gen-asset-table assets <build-output-dir> <out-dir>\n"
            "       gen-asset-table icon <png> <out.cpp> <width> <height>\n",
            stderr);
        // Wrong usage exits with 2 and a failed run with 1, so a calling build can tell them
        // apart.
        return 2;
    }
    if (!result) {
        fmt::print(stderr, "gen-asset-table: {}\n", result.error());
        return 1;
    }
    return 0;
}
