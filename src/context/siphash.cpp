/*
 * Computes a keyed 128-bit hash of a byte string. The two key words seed a four-word state, the
 * input is mixed in as little-endian 64-bit words followed by one closing word, and the state is
 * then squeezed twice. The second output word continues from the state the first one left, so that
 * order is fixed.
 */
#include "context/siphash.hpp"

#include <bit>
#include <cstring>

namespace context {
namespace {

struct SipState {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }

    std::uint64_t finish_word() {
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// Copies with memcpy because p may have any alignment, and swaps on big-endian hosts so that the
// hash is the same there.
std::uint64_t read_le64(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = std::byteswap(word);
    return word;
}

}  // namespace

Hash128 siphash13_128(std::span<const std::uint8_t> data, std::uint64_t key0, std::uint64_t key1) {
    // The 128-bit form tweaks v1 with 0xee up front (folded into its constant here),
    // finalises with 0xee instead of 0xff and squeezes a second word after v1 ^= 0xdd.
    SipState s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f83ULL,
               key0 ^ 0x6c7967656e657261ULL, key1 ^ 0x7465646279746573ULL};

    const std::size_t full = data.size() - data.size() % 8;
    for (std::size_t i = 0; i < full; i += 8)
        s.compress(read_le64(data.data() + i));

    // The closing word is compressed even when no bytes are left over. For 11 bytes, full is 8,
    // the top byte holds 11 and the last three bytes go in at shifts 0, 8 and 16; at most seven
    // remain, so they never overlap the length.
    std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
    for (std::size_t i = full; i < data.size(); ++i)
        last |= static_cast<std::uint64_t>(data[i]) << (8 * (i - full));
    s.compress(last);

    s.v2 ^= 0xee;
    Hash128 out;
    out.low = s.finish_word();
    s.v1 ^= 0xdd;
    out.high = s.finish_word();
    return out;
}

Hash128 siphash13_128(std::string_view data, std::uint64_t key0, std::uint64_t key1) {
    return siphash13_128(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                         key0, key1);
}

}  // namespace context
