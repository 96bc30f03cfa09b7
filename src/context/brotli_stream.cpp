#include "context/brotli_stream.hpp"

#include <brotli/decode.h>

#include <memory>

namespace context {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::optional<framework::AssetBytes> brotli_decompress(std::span<const std::uint8_t> stream,
                                                       std::size_t decoded_size) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    framework::AssetBytes out;
    out.resize(decoded_size);  // left uninitialised: the decoder writes every byte
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    std::uint8_t* next_out = out.data();
    std::size_t available_out = out.size();
    // One call: the whole stream in, the whole file out. A stream that wants more room
    // than its stated length says NEEDS_MORE_OUTPUT and is refused like a broken one.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0)
        return std::nullopt;
    return out;
}

}  // namespace context
