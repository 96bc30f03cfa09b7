#pragma once

// Sample arithmetic in plain 32-bit floats, compiled without fused
// multiply-add so results are the same on every processor. Thread-safe.

#include <cstdint>
#include <span>
#include <vector>

#include "recording.hpp"

namespace vyx_stt {

// Mix each interleaved frame of the block down to one sample and append it.
// A broken buffer lock drops the block. A channel count of 0 counts as 1.
void append_mono_f32(RecordingBuffer& buffer, std::uint16_t channels, std::span<const float> block);
void append_mono_i16(RecordingBuffer& buffer,
                     std::uint16_t channels,
                     std::span<const std::int16_t> block);
void append_mono_u16(RecordingBuffer& buffer,
                     std::uint16_t channels,
                     std::span<const std::uint16_t> block);

// Eight times the RMS of the window, clamped to [0, 1]; NaN stays NaN.
[[nodiscard]] float level_of_window(std::span<const float> window);

// Linear interpolation to 16 kHz without a filter. A rate of 0 gives nothing.
[[nodiscard]] std::vector<float> resample_to_16k(std::span<const float> samples,
                                                 std::uint32_t rate);

}  // namespace vyx_stt
