#pragma once

// The capture worker: the one thread that owns the microphone stream. Requests
// arrive as `CaptureCommand`s, each with its own reply channel, and are served
// one at a time in the order sent.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "audio_layer.hpp"
#include "channel.hpp"
#include "recording.hpp"

namespace vyx_stt {

using StartReply = std::expected<void, std::string>;
using StopReply = std::expected<Recording, std::string>;
using CancelReply = std::monostate;

struct StartCommand {
    Sender<StartReply> reply;
};
struct StopCommand {
    Sender<StopReply> reply;
};
struct CancelCommand {
    Sender<CancelReply> reply;
};
using CaptureCommand = std::variant<StartCommand, StopCommand, CancelCommand>;

// Body of the capture thread; returns once every sender of the channel is gone.
void capture_worker(Receiver<CaptureCommand> commands,
                    std::shared_ptr<RecordingFlag> recording,
                    std::shared_ptr<LiveAudio> live_audio,
                    std::unique_ptr<AudioLayer> audio);

// An input stream whose data callback mixes blocks of `format` into `buffer`.
[[nodiscard]] std::expected<std::unique_ptr<InputStream>, std::string> build_stream(
    InputDevice& device,
    const StreamConfig& config,
    SampleFormat format,
    std::shared_ptr<RecordingBuffer> buffer);

// Replaces the live slot; a broken lock leaves it unchanged.
void set_live_audio(LiveAudio& live_audio, std::optional<LiveRecording> value);

}  // namespace vyx_stt
