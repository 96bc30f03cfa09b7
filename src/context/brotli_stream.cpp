#include "context/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace context {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    // Start at the compressed size and double: text assets expand about fourfold, so
    // this settles in two or three steps.
    std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size(), 64));
    std::size_t written = 0;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();

    for (;;) {
        std::uint8_t* next_out = out.data() + written;
        std::size_t available_out = out.size() - written;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        written = out.size() - available_out;
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0)
                    return std::nullopt;
                out.resize(written);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                out.resize(out.size() * 2);
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace context
