/*
 * Checks the arithmetic between the audio callback and speech recognition: mixing blocks down to
 * mono in a shared RecordingBuffer, measuring the level of a window, and resampling to 16 kHz.
 * Most expectations compare floats exactly, so a change in the order or width of the operations
 * can fail a test even when the result sounds the same.
 */
#include "sample_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using vyx_stt::RecordingBuffer;

// The vector is copied into the return value before the guard is destroyed, so the copy is made
// under the lock.
std::vector<float> contents(RecordingBuffer& buffer) {
    auto guard = buffer.lock();
    return *guard;
}

TEST(MonoMixTest, StereoBlockOfFiveGivesTwoAveragesAndTheLoneSample) {
    RecordingBuffer buffer;
    // Frames of two are averaged: (0.5 + 0.25) / 2 = 0.375 and (-1 + 0) / 2 = -0.5. The incomplete
    // last frame is divided by the one sample it has, so 0.125 is not halved.
    const float block[] = {0.5f, 0.25f, -1.0f, 0.0f, 0.125f};
    vyx_stt::append_mono_f32(buffer, 2, block);
    EXPECT_EQ(contents(buffer), (std::vector<float>{0.375f, -0.5f, 0.125f}));
}

TEST(MonoMixTest, ZeroChannelsMixAsOne) {
    RecordingBuffer buffer;
    const float block[] = {0.5f, -0.25f};
    vyx_stt::append_mono_f32(buffer, 0, block);
    EXPECT_EQ(contents(buffer), (std::vector<float>{0.5f, -0.25f}));
}

TEST(MonoMixTest, IntegerConversionsAreExact) {
    RecordingBuffer i16;
    // Samples are divided by 32767, so -32768 lands just below -1 and is not clamped.
    const std::int16_t i16_block[] = {-32768, 32767, 0};
    vyx_stt::append_mono_i16(i16, 1, i16_block);
    EXPECT_EQ(contents(i16), (std::vector<float>{-1.000030517578125f, 1.0f, 0.0f}));

    RecordingBuffer u16;
    // 0 maps to -1 and 65535 to 1, which puts the centre at 32767.5. The sample 32768 therefore
    // comes out as 2^-16 and not as silence.
    const std::uint16_t u16_block[] = {32768, 0, 65535};
    vyx_stt::append_mono_u16(u16, 1, u16_block);
    EXPECT_EQ(contents(u16), (std::vector<float>{0.0000152587890625f, -1.0f, 1.0f}));
}

TEST(MonoMixTest, BlocksAppendInOrder) {
    RecordingBuffer buffer;
    for (int i = 0; i < 1000; ++i) {
        const std::int16_t block[] = {static_cast<std::int16_t>(i), static_cast<std::int16_t>(i)};
        vyx_stt::append_mono_i16(buffer, 2, block);
    }
    auto samples = contents(buffer);
    ASSERT_EQ(samples.size(), 1000u);
    EXPECT_EQ(samples[999], 999.0f / 32767.0f);
}

TEST(MonoMixTest, BrokenBufferDropsTheBlock) {
    RecordingBuffer buffer;
    try {
        // The guard lives inside the try block so that the exception unwinds through it; that is
        // what marks the buffer as broken.
        auto guard = buffer.lock();
        guard->push_back(1.0f);
        throw std::runtime_error("holder fails");
    } catch (const std::runtime_error&) {
    }
    const float block[] = {0.5f};
    vyx_stt::append_mono_f32(buffer, 1, block);
    // A broken buffer can still be locked and read: the earlier sample is there, and the new block
    // was dropped without an error.
    auto guard = buffer.lock();
    EXPECT_TRUE(guard.broken());
    EXPECT_EQ(guard->size(), 1u);
}

TEST(LevelTest, WindowRules) {
    EXPECT_EQ(vyx_stt::level_of_window({}), 0.0f);
    const float square[] = {1.0f, -1.0f, 1.0f, -1.0f};
    EXPECT_EQ(vyx_stt::level_of_window(square), 1.0f);
    // An amplitude of 0.05 gives 0.4, eight times as much, while the full-scale square above gives
    // 1 and not 8: the level is capped.
    const float quiet[] = {0.05f, -0.05f};
    EXPECT_FLOAT_EQ(vyx_stt::level_of_window(quiet), 0.4f);
    // A NaN must get through the cap. std::min(x, 1.0f) keeps a NaN in x, whereas std::min(1.0f,
    // x) would report full level.
    const float with_nan[] = {0.1f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(std::isnan(vyx_stt::level_of_window(with_nan)));
}

TEST(ResampleTest, From48kTakesEveryThirdSample) {
    std::vector<float> input(48000);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>(i) * 0.001f;
    }
    auto output = vyx_stt::resample_to_16k(input, 48000);
    ASSERT_EQ(output.size(), 16000u);
    for (std::size_t i = 0; i < output.size(); ++i) {
        // 48000 / 16000 is a step of exactly 3, so no position falls between samples and the
        // values must be equal bit for bit.
        ASSERT_EQ(output[i], input[3 * i]) << i;
    }
}

TEST(ResampleTest, Lengths) {
    EXPECT_EQ(vyx_stt::resample_to_16k(std::vector<float>(44100), 44100).size(), 16000u);
    EXPECT_EQ(vyx_stt::resample_to_16k(std::vector<float>(100), 16000).size(), 100u);
    // A rate of zero gives an empty result; there is no ratio to work with.
    EXPECT_TRUE(vyx_stt::resample_to_16k(std::vector<float>(100), 0).empty());
    EXPECT_TRUE(vyx_stt::resample_to_16k({}, 8000).empty());
}

TEST(ResampleTest, From8kStretchesAndHoldsTheLastIndex) {
    std::vector<float> input(2000);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>(i);
    }
    // The step is 8000 / 16000 = 0.5, so output 1 lies halfway between samples 0 and 1.
    auto output = vyx_stt::resample_to_16k(input, 8000);
    ASSERT_EQ(output.size(), 4000u);
    EXPECT_EQ(output[0], 0.0f);
    EXPECT_EQ(output[1], 0.5f);
    EXPECT_EQ(output[2], 1.0f);
    // Position 1999.5: both neighbours are sample 1999.
    EXPECT_EQ(output[3999], 1999.0f);
}

TEST(ResampleTest, From44100InterpolatesInFloats) {
    const std::vector<float> input = {0.0f, 1.0f, 0.5f, -0.5f, 0.25f};
    auto output = vyx_stt::resample_to_16k(input, 44100);
    // 5 * 16000 / 44100 is about 1.81; the length is cut to 1, not rounded to 2.
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], 0.0f);
    std::vector<float> longer(100, 0.0f);
    longer[2] = 1.0f;
    longer[3] = 3.0f;
    auto stretched = vyx_stt::resample_to_16k(longer, 44100);
    // Output 1 sits at 2.75625: a quarter of sample 2 and three quarters of sample 3.
    const float fraction = static_cast<float>(2.75625 - 2.0);
    // The products are formed in float, as the comparison is exact. The value is about 0.24375 * 1
    // + 0.75625 * 3 = 2.5125.
    const float left = (1.0f - fraction) * 1.0f;
    const float right = 3.0f * fraction;
    EXPECT_EQ(stretched[1], left + right);
}

}  // namespace
