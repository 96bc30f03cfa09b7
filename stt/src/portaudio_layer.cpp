/*
 * Captures sound from the default input device through PortAudio. The layer opens a session and a
 * device, the device chooses a configuration and opens a stream, and the stream delivers nothing
 * until start is called. Blocks travel from on_audio to on_data, and the loss of the device
 * reaches on_error through on_finished. Device and stream share the session, so its hold on
 * PortAudio ends only once both are gone, and a stream may outlive its device.
 */
#include <fmt/format.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "audio_layer.hpp"
#include "portaudio_errors.hpp"

namespace vyx_stt {
namespace {

// One initialisation of PortAudio per opened device, so a microphone plugged
// in after start-up is found by the next recording. PortAudio counts its own
// initialisations; streams keep their session alive.
class PortAudioSession {
  public:
    PortAudioSession() : m_ok(Pa_Initialize() == paNoError) {}
    // Pa_Terminate must match a successful Pa_Initialize, so a failed one is not undone.
    ~PortAudioSession() {
        if (m_ok) {
            Pa_Terminate();
        }
    }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

  private:
    bool m_ok;
};

PaSampleFormat portaudio_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return paInt16;
        case SampleFormat::I32:
            return paInt32;
        case SampleFormat::I8:
            return paInt8;
        case SampleFormat::U8:
            return paUInt8;
        default:
            return paFloat32;
    }
}

// Handed to PortAudio as a raw pointer, so it lives on the heap at a fixed address and must
// outlast the stream.
struct StreamCallbacks {
    DataCallback on_data;
    ErrorCallback on_error;
    std::size_t channels = 1;
    std::atomic<bool> releasing{false};
};

int on_audio(const void* input,
             void* /*output*/,
             unsigned long frames,
             const PaStreamCallbackTimeInfo* /*time*/,
             PaStreamCallbackFlags /*flags*/,
             void* user_data) {
    auto* callbacks = static_cast<StreamCallbacks*>(user_data);
    if (input == nullptr) {
        return paContinue;
    }
    try {
        // PortAudio counts frames, the callback counts samples: 480 frames of two channels make
        // 960.
        callbacks->on_data(input, static_cast<std::size_t>(frames) * callbacks->channels);
    } catch (...) {
        // Nothing may unwind into PortAudio; the block is lost.
    }
    return paContinue;
}

// PortAudio ends a stream by itself only when its device fails.
void on_finished(void* user_data) {
    auto* callbacks = static_cast<StreamCallbacks*>(user_data);
    // A stream that is being closed on purpose also ends up here, and that is no error.
    if (callbacks->releasing.load()) {
        return;
    }
    try {
        callbacks->on_error(std::string(audio_error::DEVICE_NOT_AVAILABLE));
    } catch (...) {
    }
}

class PortAudioStream final : public InputStream {
  public:
    PortAudioStream(std::shared_ptr<PortAudioSession> session,
                    PaStream* stream,
                    std::unique_ptr<StreamCallbacks> callbacks)
        : m_session(std::move(session)), m_stream(stream), m_callbacks(std::move(callbacks)) {}

    ~PortAudioStream() override {
        // The order matters. Aborting can run on_finished, which would report a lost device if the
        // flag were not set yet. Closing has to come before the members are destroyed, because
        // PortAudio may use the callbacks and needs its session until then.
        m_callbacks->releasing.store(true);
        Pa_AbortStream(m_stream);
        Pa_CloseStream(m_stream);
    }

    std::expected<void, std::string> start() override {
        PaError error = Pa_StartStream(m_stream);
        if (error != paNoError) {
            return std::unexpected(portaudio_error_text(error, PortAudioStep::Start));
        }
        return {};
    }

  private:
    // Declared first and so destroyed last, after the callbacks.
    std::shared_ptr<PortAudioSession> m_session;
    PaStream* m_stream;
    std::unique_ptr<StreamCallbacks> m_callbacks;
};

class PortAudioDevice final : public InputDevice {
  public:
    PortAudioDevice(std::shared_ptr<PortAudioSession> session, PaDeviceIndex index)
        : m_session(std::move(session)), m_index(index) {}

    std::expected<InputConfig, std::string> default_input_config() override {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(m_index);
        if (info == nullptr) {
            return std::unexpected(std::string(audio_error::DEVICE_NOT_AVAILABLE));
        }
        // The rate test is written as a negation so that a NaN is refused as well.
        if (info->maxInputChannels <= 0 || !(info->defaultSampleRate >= 1.0)) {
            return std::unexpected(std::string(audio_error::STREAM_TYPE_NOT_SUPPORTED));
        }
        InputConfig config;
        // Sound servers offer dozens of channels on their default device;
        // a microphone has one or two.
        config.channels = static_cast<std::uint16_t>(std::min(info->maxInputChannels, 2));
        config.sample_rate = static_cast<std::uint32_t>(std::lround(info->defaultSampleRate));
        // Float is preferred and 16-bit integers are the fallback. Each is tried with the device's
        // own rate and the channel count chosen above.
        for (SampleFormat format : {SampleFormat::F32, SampleFormat::I16}) {
            PaStreamParameters input = parameters(config.channels, format);
            if (Pa_IsFormatSupported(&input, nullptr, info->defaultSampleRate) ==
                paFormatIsSupported) {
                config.sample_format = format;
                return config;
            }
        }
        return std::unexpected(std::string(audio_error::STREAM_TYPE_NOT_SUPPORTED));
    }

    std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(
        const StreamConfig& config,
        SampleFormat format,
        DataCallback on_data,
        ErrorCallback on_error) override {
        auto callbacks = std::make_unique<StreamCallbacks>();
        callbacks->on_data = std::move(on_data);
        callbacks->on_error = std::move(on_error);
        // Same rule as in parameters, so that the sample count in on_audio agrees with the
        // channels PortAudio opened.
        callbacks->channels = config.channels == 0 ? 1 : config.channels;
        PaStreamParameters input = parameters(config.channels, format);
        PaStream* stream = nullptr;
        // PortAudio keeps the raw pointer; moving the unique_ptr into the stream later does not
        // move the object it points to.
        PaError error =
            Pa_OpenStream(&stream, &input, nullptr, config.sample_rate,
                          paFramesPerBufferUnspecified, paNoFlag, on_audio, callbacks.get());
        if (error != paNoError) {
            return std::unexpected(portaudio_error_text(error, PortAudioStep::Build));
        }
        error = Pa_SetStreamFinishedCallback(stream, on_finished);
        if (error != paNoError) {
            // No PortAudioStream owns the stream yet, so it is closed by hand.
            Pa_CloseStream(stream);
            return std::unexpected(portaudio_error_text(error, PortAudioStep::Build));
        }
        return std::make_unique<PortAudioStream>(m_session, stream, std::move(callbacks));
    }

  private:
    PaStreamParameters parameters(std::uint16_t channels, SampleFormat format) const {
        PaStreamParameters input{};
        input.device = m_index;
        input.channelCount = channels == 0 ? 1 : channels;
        input.sampleFormat = portaudio_format(format);
        const PaDeviceInfo* info = Pa_GetDeviceInfo(m_index);
        // The device's larger default latency gives the callback more slack against dropouts; 0.1
        // seconds serves when the device cannot be described.
        input.suggestedLatency = info != nullptr ? info->defaultHighInputLatency : 0.1;
        input.hostApiSpecificStreamInfo = nullptr;
        return input;
    }

    std::shared_ptr<PortAudioSession> m_session;
    PaDeviceIndex m_index;
};

class PortAudioLayer final : public AudioLayer {
  public:
    std::unique_ptr<InputDevice> default_input_device() override {
        // When no device is found, this session ends on return and its initialisation is undone,
        // so the next call can look anew.
        auto session = std::make_shared<PortAudioSession>();
        if (!session->ok()) {
            return nullptr;
        }
        PaDeviceIndex index = Pa_GetDefaultInputDevice();
        if (index == paNoDevice) {
            return nullptr;
        }
        return std::make_unique<PortAudioDevice>(std::move(session), index);
    }
};

}  // namespace

std::unique_ptr<AudioLayer> make_portaudio_layer() {
    return std::make_unique<PortAudioLayer>();
}

}  // namespace vyx_stt
