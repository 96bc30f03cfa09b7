// Image commands: images from pixels, from encoded bytes or a file, and
// their pixels and size back.

#include <fstream>
#include <iterator>

#include "core/builtin/resources.hpp"

namespace framework::detail {

namespace {

// A byte array argument: a JSON array of numbers 0..255.
Result<std::vector<std::uint8_t>> bytes_arg(const CommandCall& call, std::string_view key) {
    auto value = required_arg<Json>(call, key);
    if (!value)
        return fail(std::move(value.error()));
    if (!value->is_array())
        return fail(invalid_args_text(call, key, type_mismatch_text(*value, "a sequence")));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    // One bad entry, such as 256, -1 or 1.5, fails the whole argument. The integer test comes
    // first so that get is reached only for whole numbers.
    for (const Json& entry : *value) {
        if (!entry.is_number_integer() || entry.get<std::int64_t>() < 0 ||
            entry.get<std::int64_t>() > 255)
            return fail(invalid_args_text(call, key, type_mismatch_text(entry, "u8")));
        bytes.push_back(entry.get<std::uint8_t>());
    }
    return bytes;
}

// The shared last step of `new`, `from_bytes` and `from_path`. The pixels are checked against the
// size before the image enters the table, so a refused image takes no resource id. The answer is
// the new id.
Result<Json> add_image(const CommandCall& call, ImageResource image) {
    if (!image.view().is_valid())
        return fail("the image's pixels do not match its size");
    return Json(ResourceTable::of(call).add(std::make_shared<ImageResource>(std::move(image))));
}

// The backend knows the image formats; its error goes back to the page unchanged. What it decodes
// still has to pass the size check in add_image.
Result<Json> add_decoded(const CommandCall& call, const std::vector<std::uint8_t>& bytes) {
    auto decoded = call.app.core()->backend().decode_image(bytes);
    if (!decoded)
        return fail(std::move(decoded.error()));
    return add_image(call, {std::move(decoded->rgba), decoded->width, decoded->height});
}

// Registers a command that reads one image. The lookup by rid also requires the resource to be an
// ImageResource, and the shared pointer in `image` keeps it alive while `body` runs.
template <typename Body>
void add_image_query(CommandRegistry& registry, std::string_view name, Body body) {
    registry.add("image", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto rid = rid_arg(call);
                     if (!rid)
                         return fail(std::move(rid.error()));
                     auto image = ResourceTable::of(call).get<ImageResource>(*rid);
                     if (!image)
                         return fail(std::move(image.error()));
                     return body(**image);
                 }));
}

}  // namespace

void register_image_commands(CommandRegistry& registry) {
    registry.add("image", "new", answering([](const CommandCall& call) -> Result<Json> {
                     auto rgba = bytes_arg(call, "rgba");
                     if (!rgba)
                         return fail(std::move(rgba.error()));
                     auto width = required_arg<std::uint64_t>(call, "width");
                     if (!width)
                         return fail(std::move(width.error()));
                     auto height = required_arg<std::uint64_t>(call, "height");
                     if (!height)
                         return fail(std::move(height.error()));
                     // Must come before the casts below: a width of 4294967296 would be cut to 0
                     // and the wrong size would reach add_image. The error text matches the one
                     // given there.
                     if (*width > UINT32_MAX || *height > UINT32_MAX)
                         return fail("the image's pixels do not match its size");
                     return add_image(call, {std::move(*rgba), static_cast<std::uint32_t>(*width),
                                             static_cast<std::uint32_t>(*height)});
                 }));
    registry.add("image", "from_bytes", answering([](const CommandCall& call) -> Result<Json> {
                     auto bytes = bytes_arg(call, "bytes");
                     if (!bytes)
                         return fail(std::move(bytes.error()));
                     return add_decoded(call, *bytes);
                 }));
    registry.add("image", "from_path", answering([](const CommandCall& call) -> Result<Json> {
                     auto path = required_arg<std::string>(call, "path");
                     if (!path)
                         return fail(std::move(path.error()));
                     // Binary mode and istreambuf_iterator keep the bytes as they are on disk; a
                     // formatted istream_iterator would skip those that look like whitespace. An
                     // empty file opens normally and reaches the decoder as an empty vector.
                     std::ifstream file(*path, std::ios::binary);
                     if (!file)
                         return fail("cannot read the image file `" + *path + "`");
                     std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
                     return add_decoded(call, bytes);
                 }));
    // Answers the pixels as an array of numbers, the same form that `new` takes in its `rgba`
    // argument.
    add_image_query(registry, "rgba",
                    [](const ImageResource& image) -> Result<Json> { return Json(image.rgba); });
    add_image_query(registry, "size", [](const ImageResource& image) -> Result<Json> {
        return to_json(PhysicalSize{image.width, image.height});
    });
}

}  // namespace framework::detail
