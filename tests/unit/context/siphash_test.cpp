/*
 * Compares siphash13_128 with OpenSSL's SIPHASH over several keys and input lengths, then checks
 * that its text and byte overloads agree. The helper sets up OpenSSL with the same round counts
 * and output size and splits the 16-byte result into the two halves of Hash128.
 */
#include "context/siphash.hpp"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace context {
namespace {

// OpenSSL's SipHash with one compression and three finalisation rounds is the reference.
Hash128 openssl_siphash13_128(const std::vector<std::uint8_t>& data,
                              std::uint64_t key0,
                              std::uint64_t key1) {
    std::array<std::uint8_t, 16> key{};
    // SipHash reads its key as two little-endian words. Shifting writes the lowest byte first on
    // any host: 0x0706050403020100 becomes the bytes 00, 01, 02 up to 07.
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<std::uint8_t>(key0 >> (8 * i));
        key[8 + i] = static_cast<std::uint8_t>(key1 >> (8 * i));
    }
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    // The parameter array stores the addresses of these three variables, so they must live until
    // EVP_MAC_init has read them.
    unsigned int size = 16;
    unsigned int c_rounds = 1;
    unsigned int d_rounds = 3;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
        OSSL_PARAM_construct_end(),
    };
    std::array<std::uint8_t, 16> out{};
    std::size_t out_len = 0;
    // A failed step skips the ones after it, and the result is checked only after both handles are
    // freed.
    const bool ok = EVP_MAC_init(ctx, key.data(), key.size(), params) &&
                    EVP_MAC_update(ctx, data.data(), data.size()) &&
                    EVP_MAC_final(ctx, out.data(), &out_len, out.size());
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out_len, 16u);
    Hash128 h;
    // The first eight bytes form the low half. memcpy reads them in host order, which matches
    // SipHash's little-endian output on x86-64.
    std::memcpy(&h.low, out.data(), 8);
    std::memcpy(&h.high, out.data() + 8, 8);
    return h;
}

TEST(SipHash13, MatchesOpenSslForEveryTailLengthAndKey) {
    std::mt19937_64 random(7);
    const std::array<std::pair<std::uint64_t, std::uint64_t>, 4> keys = {{
        {0, 0},
        {0, 0x64315dd37bf233f5ULL},
        {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL},
        {random(), random()},
    }};
    for (const auto& [k0, k1] : keys) {
        // SipHash works on 8-byte blocks, so 0 to 40 covers every tail length from 0 to 7 after
        // different numbers of full blocks; 13 bytes, for example, are one block and a tail of 5.
        for (std::size_t length = 0; length <= 40; ++length) {
            std::vector<std::uint8_t> data(length);
            for (auto& byte : data)
                byte = static_cast<std::uint8_t>(random());
            const Hash128 expected = openssl_siphash13_128(data, k0, k1);
            const Hash128 actual = siphash13_128(data, k0, k1);
            EXPECT_EQ(actual.low, expected.low) << "length " << length;
            EXPECT_EQ(actual.high, expected.high) << "length " << length;
        }
    }
}

// A key hashed as text must equal the same key hashed as bytes, or a lookup by one form would miss
// data stored under the other.
TEST(SipHash13, TextAndByteFormsAgree) {
    const std::string_view path = "/assets/index-C2rGaFx-.js";
    const std::vector<std::uint8_t> bytes(path.begin(), path.end());
    const Hash128 a = siphash13_128(path, 0, 42);
    const Hash128 b = siphash13_128(bytes, 0, 42);
    EXPECT_EQ(a.low, b.low);
    EXPECT_EQ(a.high, b.high);
}

}  // namespace
}  // namespace context
