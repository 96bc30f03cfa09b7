/*
 * Runs the microphone: a command loop passes each request to a worker object that opens, stops or
 * discards one capture at a time. While a capture runs, the stream's callback appends mono samples
 * to a shared buffer, and the live slot exposes that buffer to other threads. The recording flag
 * and the live slot are shared with the requesters and are updated before a reply is sent, so a
 * requester that has its answer also sees the new state. Streams are destroyed before their buffer
 * is read or dropped.
 */
#include "capture_worker.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <span>

#include "sample_math.hpp"

namespace vyx_stt {
namespace {

struct ActiveCapture {
    std::unique_ptr<InputStream> stream;
    std::shared_ptr<RecordingBuffer> buffer;
    std::uint32_t sample_rate = 0;

    // The stream goes first so no callback appends afterwards.
    void release() {
        stream.reset();
        buffer.reset();
    }
};

// A broken lock leaves the flag as it was; the command is still answered.
void set_recording(RecordingFlag& recording, bool value) {
    auto guard = recording.lock();
    if (guard.broken()) {
        return;
    }
    *guard = value;
}

// Holds at most one capture: a non-null m_active means recording, and start, stop and cancel
// decide by it rather than by the shared flag.
class CaptureWorker {
  public:
    CaptureWorker(std::shared_ptr<RecordingFlag> recording,
                  std::shared_ptr<LiveAudio> live_audio,
                  std::unique_ptr<AudioLayer> audio)
        : m_recording(std::move(recording)),
          m_live_audio(std::move(live_audio)),
          m_audio(std::move(audio)) {}

    // Member destructors run in reverse order and would drop the buffer reference ahead of the
    // stream, so the capture is released explicitly.
    ~CaptureWorker() {
        if (m_active) {
            m_active->release();
        }
    }

    void handle(StartCommand& command) { command.reply.send(start()); }

    void handle(StopCommand& command) {
        // The live slot is emptied first so that level readers let go of the buffer before the
        // recording is taken out. The flag is lowered even when nothing was recording or the
        // buffer could not be read.
        set_live_audio(*m_live_audio, std::nullopt);
        StopReply result = take_recording();
        set_recording(*m_recording, false);
        command.reply.send(std::move(result));
    }

    // Succeeds with nothing to cancel too, so callers may send it without checking the state
    // first.
    void handle(CancelCommand& command) {
        set_live_audio(*m_live_audio, std::nullopt);
        if (m_active) {
            m_active->release();
            m_active.reset();
        }
        set_recording(*m_recording, false);
        command.reply.send(CancelReply{});
    }

  private:
    // Shared state changes only after the stream has started. Every earlier return leaves the flag
    // and slot untouched, and the locals clean up, with the stream destroyed before the buffer.
    StartReply start() {
        if (m_active) {
            return std::unexpected("Dictation is already recording.");
        }
        std::unique_ptr<InputDevice> device = m_audio->default_input_device();
        if (!device) {
            return std::unexpected("No microphone is available. Check your sound settings.");
        }
        auto config = device->default_input_config();
        if (!config) {
            return std::unexpected(
                fmt::format("Could not open the microphone: {}", config.error()));
        }
        auto buffer = std::make_shared<RecordingBuffer>();
        // Must accept only formats that build_stream handles by name or by its float default; any
        // other format let through here would be read as float samples.
        switch (config->sample_format) {
            case SampleFormat::F32:
            case SampleFormat::I16:
            case SampleFormat::U16:
                break;
            default:
                return std::unexpected(fmt::format("Unsupported microphone sample format: {}",
                                                   sample_format_name(config->sample_format)));
        }
        StreamConfig stream_config{config->channels, config->sample_rate};
        auto stream = build_stream(*device, stream_config, config->sample_format, buffer);
        if (!stream) {
            return std::unexpected(
                fmt::format("Could not create microphone stream: {}", stream.error()));
        }
        if (auto started = (*stream)->start(); !started) {
            return std::unexpected(
                fmt::format("Could not start microphone recording: {}", started.error()));
        }
        // The buffer is copied into the live slot here and moved into m_active next; swapping the
        // two statements would publish a null buffer.
        set_live_audio(*m_live_audio, LiveRecording{buffer, config->sample_rate});
        m_active = std::make_unique<ActiveCapture>(
            ActiveCapture{std::move(*stream), std::move(buffer), config->sample_rate});
        set_recording(*m_recording, true);
        return {};
    }

    StopReply take_recording() {
        if (!m_active) {
            return std::unexpected("Dictation is not recording.");
        }
        // Taking the capture out of m_active first means a new start is accepted even if reading
        // the buffer fails below.
        std::unique_ptr<ActiveCapture> capture = std::move(m_active);
        // Once the stream is gone no callback can append, so the buffer is final when it is read.
        capture->stream.reset();
        // The inner function ends the guard's life before the buffer reference is dropped;
        // otherwise the guard could outlive the lock it holds.
        StopReply result = [&]() -> StopReply {
            auto guard = capture->buffer->lock();
            if (guard.broken()) {
                return std::unexpected("Could not read the recorded audio.");
            }
            return Recording{*guard, capture->sample_rate};
        }();
        capture->buffer.reset();
        return result;
    }

    std::shared_ptr<RecordingFlag> m_recording;
    std::shared_ptr<LiveAudio> m_live_audio;
    std::unique_ptr<AudioLayer> m_audio;
    std::unique_ptr<ActiveCapture> m_active;
};

// Sample must match the format the stream is built with, because the untyped block is cast to it
// unchecked. The count covers all channels: 960 stereo samples are 480 frames. The closure owns a
// share of the buffer, so it stays alive as long as the callback does.
template <typename Sample>
DataCallback mono_mixer(std::shared_ptr<RecordingBuffer> buffer,
                        std::uint16_t channels,
                        void (*append)(RecordingBuffer&, std::uint16_t, std::span<const Sample>)) {
    return [buffer = std::move(buffer), channels, append](const void* samples, std::size_t count) {
        append(*buffer, channels, std::span(static_cast<const Sample*>(samples), count));
    };
}

// Only logs; the capture stays active until a stop or cancel command arrives.
void report_stream_error(const std::string& message) {
    fmt::print(stderr, "[vyx-stt] microphone stream error: {}\n", message);
}

}  // namespace

void set_live_audio(LiveAudio& live_audio, std::optional<LiveRecording> value) {
    auto guard = live_audio.lock();
    if (guard.broken()) {
        return;
    }
    // Parameters outlive local variables, so the guard unlocks before the old value is destroyed.
    std::swap(*guard, value);
    // The previous buffer reference is released with `value` after the unlock.
}

std::expected<std::unique_ptr<InputStream>, std::string> build_stream(
    InputDevice& device,
    const StreamConfig& config,
    SampleFormat format,
    std::shared_ptr<RecordingBuffer> buffer) {
    DataCallback on_data;
    switch (format) {
        case SampleFormat::I16:
            on_data = mono_mixer<std::int16_t>(std::move(buffer), config.channels, append_mono_i16);
            break;
        case SampleFormat::U16:
            on_data =
                mono_mixer<std::uint16_t>(std::move(buffer), config.channels, append_mono_u16);
            break;
        default:
            on_data = mono_mixer<float>(std::move(buffer), config.channels, append_mono_f32);
            break;
    }
    return device.build_input_stream(config, format, std::move(on_data), report_stream_error);
}

void capture_worker(Receiver<CaptureCommand> commands,
                    std::shared_ptr<RecordingFlag> recording,
                    std::shared_ptr<LiveAudio> live_audio,
                    std::unique_ptr<AudioLayer> audio) {
    CaptureWorker worker(std::move(recording), std::move(live_audio), std::move(audio));
    // The command is destroyed at the end of each pass together with its reply sender. When the
    // loop ends, the worker's destructor releases a capture still in progress.
    while (std::optional<CaptureCommand> command = commands.recv()) {
        std::visit([&](auto& request) { worker.handle(request); }, *command);
    }
}

}  // namespace vyx_stt
