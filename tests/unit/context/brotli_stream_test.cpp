/*
 * Runs data through Brotli's own encoder and back through brotli_decompress, then feeds the
 * decoder damaged streams and wrong lengths. The decoder takes a stream and the exact decoded
 * size, and its result is empty unless the two agree. Inputs range from nothing to a long run of
 * one letter.
 */
#include "context/brotli_stream.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace context {
namespace {

// size goes in as the buffer's capacity and comes back as the number of bytes written, so out must
// be cut to it; otherwise unused bytes would follow the stream.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input, int quality = 11) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, input.size(), input.data(),
                                      &size, out.data()));
    out.resize(size);
    return out;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

TEST(BrotliStream, RoundTripsWhateverTheExpansion) {
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'x'},
        std::vector<std::uint8_t>(3'000'000, 'a'),  // expands ~100000-fold: many buffer growths
        random_bytes(200'000),                      // barely compresses
    };
    for (const auto& input : inputs) {
        const auto decoded = brotli_decompress(compress(input), input.size());
        ASSERT_TRUE(decoded) << input.size() << " bytes";
        EXPECT_TRUE(std::ranges::equal(*decoded, input)) << input.size() << " bytes";
    }
}

TEST(BrotliStream, MalformedStreamsAndWrongLengthsGiveNothing) {
    const std::vector<std::uint8_t> text(50'000, 'q');
    std::vector<std::uint8_t> good = compress(text);

    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> garbage = random_bytes(64);
    garbage[0] = 0x11;  // the large-window marker, which RFC 7932 streams never carry

    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        // The length claimed by the caller: for the 50,000-byte text, both 49,999 and 50,001 must
        // be refused.
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"empty input", {}, 0},
        {"truncated", truncated, text.size()},
        {"bytes after the stream", trailing, text.size()},
        {"garbage", garbage, text.size()},
        {"decodes past the stated length", good, text.size() - 1},
        {"decodes past a stated length of zero", good, 0},
        {"ends before the stated length", good, text.size() + 1},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(brotli_decompress(c.stream, c.size)) << c.name;
    // The unaltered stream with its true length decodes, so the refusals above are not due to a
    // bad fixture.
    EXPECT_TRUE(brotli_decompress(good, text.size()));
}

}  // namespace
}  // namespace context
