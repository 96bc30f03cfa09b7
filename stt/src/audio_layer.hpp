#pragma once

// The audio-capture layer the capture worker records through. Every call is
// made on the capture worker's thread; the data and error callbacks run on the
// layer's own threads. Releasing a stream (destroying it) stops it, and no
// callback runs after the destructor has returned.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vyx_stt {

enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

[[nodiscard]] std::string_view sample_format_name(SampleFormat format);

// The device's default input configuration.
struct InputConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    SampleFormat sample_format = SampleFormat::F32;
};

// What a stream is built with; the buffer size is the layer's default.
struct StreamConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
};

// A block of interleaved samples of the stream's format.
using DataCallback = std::function<void(const void* samples, std::size_t sample_count)>;
using ErrorCallback = std::function<void(const std::string& message)>;

class InputStream {
  public:
    virtual ~InputStream() = default;
    [[nodiscard]] virtual std::expected<void, std::string> start() = 0;
};

class InputDevice {
  public:
    virtual ~InputDevice() = default;
    [[nodiscard]] virtual std::expected<InputConfig, std::string> default_input_config() = 0;
    [[nodiscard]] virtual std::expected<std::unique_ptr<InputStream>, std::string>
    build_input_stream(const StreamConfig& config,
                       SampleFormat format,
                       DataCallback on_data,
                       ErrorCallback on_error) = 0;
};

class AudioLayer {
  public:
    virtual ~AudioLayer() = default;
    // Null when the system has no default input device.
    [[nodiscard]] virtual std::unique_ptr<InputDevice> default_input_device() = 0;
};

// The layer's failure descriptions as the user sees them.
namespace audio_error {
inline constexpr std::string_view DEVICE_NOT_AVAILABLE =
    "The requested device is no longer available. For example, it has been unplugged.";
inline constexpr std::string_view STREAM_TYPE_NOT_SUPPORTED =
    "The requested stream type is not supported by the device.";
inline constexpr std::string_view STREAM_CONFIG_NOT_SUPPORTED =
    "The requested stream configuration is not supported by the device.";
inline constexpr std::string_view INVALID_ARGUMENT =
    "The requested device does not support this capability (invalid argument)";
inline constexpr std::string_view STREAM_ID_OVERFLOW =
    "Adding a new stream ID would cause an overflow";
inline constexpr std::string_view STREAM_DEVICE_GONE =
    "the device associated with the stream is no longer available";
[[nodiscard]] std::string backend_specific(std::string_view description);
}  // namespace audio_error

// The PortAudio implementation (default input device of the system).
[[nodiscard]] std::unique_ptr<AudioLayer> make_portaudio_layer();

}  // namespace vyx_stt
