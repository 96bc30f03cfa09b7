#pragma once

// A scripted audio layer for tests: the test decides whether a device exists,
// what it reports and which step fails, and plays blocks of samples into the
// running stream as if the audio system delivered them. Thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "audio_layer.hpp"

namespace vyx_stt {

class FakeAudio : public std::enable_shared_from_this<FakeAudio> {
  public:
    [[nodiscard]] static std::shared_ptr<FakeAudio> create();

    // A layer that the capture worker owns; the script stays with the test.
    [[nodiscard]] std::unique_ptr<AudioLayer> layer();

    void set_device_present(bool present);
    void set_default_config(std::expected<InputConfig, std::string> config);
    void fail_build(std::string message);
    void fail_start(std::string message);

    // Deliver a block to the running stream; false when none runs or the
    // block's type is not the stream's.
    bool feed_f32(std::span<const float> block);
    bool feed_i16(std::span<const std::int16_t> block);
    bool feed_u16(std::span<const std::uint16_t> block);
    bool report_stream_error(const std::string& message);

    [[nodiscard]] int streams_built() const;
    [[nodiscard]] int streams_released() const;
    [[nodiscard]] bool stream_running() const;
    [[nodiscard]] std::optional<StreamConfig> last_stream_config() const;

  private:
    friend class FakeDevice;
    friend class FakeStream;
    struct Stream {
        int id = 0;
        SampleFormat format = SampleFormat::F32;
        DataCallback on_data;
        ErrorCallback on_error;
        bool started = false;
    };

    bool feed(SampleFormat format, const void* samples, std::size_t count);

    mutable std::mutex m_mutex;
    bool m_device_present = true;
    std::expected<InputConfig, std::string> m_config = InputConfig{1, 48000, SampleFormat::F32};
    std::optional<std::string> m_build_error;
    std::optional<std::string> m_start_error;
    std::optional<Stream> m_stream;
    std::optional<StreamConfig> m_last_config;
    int m_built = 0;
    int m_released = 0;
};

}  // namespace vyx_stt
