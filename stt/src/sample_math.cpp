/*
 * Appends device blocks to a shared buffer as mono, measures the level of a window and converts a
 * finished recording to 16 kHz. The three sample formats differ only in the conversion they hand
 * to one template, which holds the buffer's lock for the whole block, so another user of that lock
 * sees a block completely or not at all. The level and resampling functions read just the caller's
 * span and take no lock.
 */
#include "sample_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vyx_stt {
namespace {

// Room for `additional` more samples with amortised growth: the callback runs
// for every block, and an exact reserve would copy the whole recording each time.
void reserve_more(std::vector<float>& samples, std::size_t additional) {
    std::size_t wanted = samples.size() + additional;
    if (wanted > samples.capacity()) {
        samples.reserve(std::max(wanted, samples.capacity() * 2));
    }
}

template <typename Sample, typename Convert>
void append_mono(RecordingBuffer& buffer,
                 std::uint16_t channel_count,
                 std::span<const Sample> block,
                 Convert convert) {
    auto guard = buffer.lock();
    if (guard.broken()) {
        return;
    }
    std::vector<float>& samples = *guard;
    const std::size_t channels = channel_count == 0 ? 1 : channel_count;
    reserve_more(samples, block.size() / channels);
    for (std::size_t start = 0; start < block.size(); start += channels) {
        // A last frame cut short is averaged over the samples it has: five stereo samples give
        // three mono ones, the third equal to the fifth input.
        const std::size_t end = std::min(start + channels, block.size());
        float sum = 0.0f;
        for (std::size_t i = start; i < end; ++i) {
            sum += convert(block[i]);
        }
        samples.push_back(sum / static_cast<float>(end - start));
    }
}

}  // namespace

void append_mono_f32(RecordingBuffer& buffer,
                     std::uint16_t channels,
                     std::span<const float> block) {
    append_mono(buffer, channels, block, [](float sample) { return sample; });
}

void append_mono_i16(RecordingBuffer& buffer,
                     std::uint16_t channels,
                     std::span<const std::int16_t> block) {
    // 32767, not 32768: -32768 lands slightly below -1 and nothing is clamped.
    append_mono(buffer, channels, block,
                [](std::int16_t sample) { return static_cast<float>(sample) / 32767.0f; });
}

void append_mono_u16(RecordingBuffer& buffer,
                     std::uint16_t channels,
                     std::span<const std::uint16_t> block) {
    append_mono(buffer, channels, block, [](std::uint16_t sample) {
        // 0 becomes -1 and 65535 becomes 1; 32768 lands just above zero, at about 0.000015.
        float unit = static_cast<float>(sample) / 65535.0f;
        float doubled = unit * 2.0f;
        return doubled - 1.0f;
    });
}

float level_of_window(std::span<const float> window) {
    if (window.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (float sample : window) {
        sum += sample * sample;
    }
    // An RMS of 0.125 already gives a full level of 1.
    float level = std::sqrt(sum / static_cast<float>(window.size())) * 8.0f;
    if (level < 0.0f) {
        return 0.0f;
    }
    // Both comparisons are false for NaN, which is how it reaches the last return unchanged.
    if (level > 1.0f) {
        return 1.0f;
    }
    return level;
}

std::vector<float> resample_to_16k(std::span<const float> samples, std::uint32_t rate) {
    if (rate == 16000) {
        return {samples.begin(), samples.end()};
    }
    if (rate == 0 || samples.empty()) {
        return {};
    }
    const std::uint64_t n = samples.size();
    // Rounds down, in 64 bits so the product does not wrap at 32: two samples at 48000 Hz give
    // 32000 / 48000, so none.
    const std::uint64_t out_len = n * 16000u / rate;
    const double step = static_cast<double>(rate) / 16000.0;
    std::vector<float> out(out_len);
    for (std::uint64_t i = 0; i < out_len; ++i) {
        const double position = step * static_cast<double>(i);
        // When upsampling, the last positions pass the final sample. Two samples at 8000 Hz give
        // positions 0, 0.5, 1 and 1.5; at 1.5 both indices are 1, so the last sample repeats.
        const std::uint64_t i0 = std::min(static_cast<std::uint64_t>(position), n - 1);
        const std::uint64_t i1 = std::min(i0 + 1, n - 1);
        const float fraction = static_cast<float>(position - static_cast<double>(i0));
        const float from_left = (1.0f - fraction) * samples[i0];
        const float from_right = samples[i1] * fraction;
        out[i] = from_left + from_right;
    }
    return out;
}

}  // namespace vyx_stt
