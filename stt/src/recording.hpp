#pragma once

// The shared cells of a recording. Lock order: `LiveAudio`'s lock before a
// `RecordingBuffer`'s, never the reverse.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lockable.hpp"

namespace vyx_stt {

// Mono samples at the device's rate, appended by the audio input thread.
using RecordingBuffer = Lockable<std::vector<float>>;

struct LiveRecording {
    std::shared_ptr<RecordingBuffer> buffer;
    std::uint32_t sample_rate = 0;
};

using LiveAudio = Lockable<std::optional<LiveRecording>>;
using RecordingFlag = Lockable<bool>;

// What `Stop` hands over.
struct Recording {
    std::vector<float> samples;
    std::uint32_t sample_rate = 0;
};

}  // namespace vyx_stt
