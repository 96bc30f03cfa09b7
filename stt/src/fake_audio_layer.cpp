/*
 * Stands in for a real audio layer so that a script object can decide what the device reports,
 * make steps fail and push sample blocks by hand. The layer, device and stream objects are thin
 * handles that share ownership of the script, which holds the settings, the counters and a single
 * slot for the latest stream. Blocks and errors reach the callbacks only after that stream has
 * been built and started. The script's mutex guards this state.
 */
#include "fake_audio_layer.hpp"

namespace vyx_stt {

class FakeStream final : public InputStream {
  public:
    FakeStream(std::shared_ptr<FakeAudio> audio, int id) : m_audio(std::move(audio)), m_id(id) {}
    ~FakeStream() override {
        std::lock_guard lock(m_audio->m_mutex);
        // The id check protects a newer stream: if stream 1 is destroyed after stream 2 was built,
        // the slot holds id 2 and must stay. The release is counted either way.
        if (m_audio->m_stream && m_audio->m_stream->id == m_id) {
            m_audio->m_stream.reset();
        }
        ++m_audio->m_released;
    }

    std::expected<void, std::string> start() override {
        std::lock_guard lock(m_audio->m_mutex);
        if (m_audio->m_start_error) {
            return std::unexpected(*m_audio->m_start_error);
        }
        // A stream that has been replaced in the slot still reports success but marks nothing as
        // started.
        if (m_audio->m_stream && m_audio->m_stream->id == m_id) {
            m_audio->m_stream->started = true;
        }
        return {};
    }

  private:
    std::shared_ptr<FakeAudio> m_audio;
    int m_id;
};

class FakeDevice final : public InputDevice {
  public:
    explicit FakeDevice(std::shared_ptr<FakeAudio> audio) : m_audio(std::move(audio)) {}

    std::expected<InputConfig, std::string> default_input_config() override {
        std::lock_guard lock(m_audio->m_mutex);
        return m_audio->m_config;
    }

    std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(
        const StreamConfig& config,
        SampleFormat format,
        DataCallback on_data,
        ErrorCallback on_error) override {
        std::lock_guard lock(m_audio->m_mutex);
        // Stored ahead of the error check, so a test can inspect the requested configuration even
        // when the build is made to fail.
        m_audio->m_last_config = config;
        if (m_audio->m_build_error) {
            return std::unexpected(*m_audio->m_build_error);
        }
        // Only successful builds are counted, and the count doubles as the stream's id.
        int id = ++m_audio->m_built;
        // Replaces an earlier stream's callbacks; that stream gets no more blocks even if its
        // handle still exists.
        m_audio->m_stream =
            FakeAudio::Stream{id, format, std::move(on_data), std::move(on_error), false};
        return std::make_unique<FakeStream>(m_audio, id);
    }

  private:
    std::shared_ptr<FakeAudio> m_audio;
};

namespace {

// Checks for the device through a function pointer supplied by the script, so it needs no access
// to the script's members itself.
class FakeLayer final : public AudioLayer {
  public:
    FakeLayer(std::shared_ptr<FakeAudio> audio, bool (*present)(FakeAudio&))
        : m_audio(std::move(audio)), m_present(present) {}
    std::unique_ptr<InputDevice> default_input_device() override {
        if (!m_present(*m_audio)) {
            return nullptr;
        }
        return std::make_unique<FakeDevice>(m_audio);
    }

  private:
    std::shared_ptr<FakeAudio> m_audio;
    bool (*m_present)(FakeAudio&);
};

}  // namespace

std::shared_ptr<FakeAudio> FakeAudio::create() {
    return std::shared_ptr<FakeAudio>(new FakeAudio());
}

// shared_from_this needs an object already owned by a shared_ptr, which create provides. The
// lambda captures nothing, so it converts to the plain function pointer, and being written inside
// a member it has the class's access.
std::unique_ptr<AudioLayer> FakeAudio::layer() {
    return std::make_unique<FakeLayer>(shared_from_this(), [](FakeAudio& audio) {
        std::lock_guard lock(audio.m_mutex);
        return audio.m_device_present;
    });
}

void FakeAudio::set_device_present(bool present) {
    std::lock_guard lock(m_mutex);
    m_device_present = present;
}

// An error stored here is what default_input_config returns, which lets a test fail that step.
void FakeAudio::set_default_config(std::expected<InputConfig, std::string> config) {
    std::lock_guard lock(m_mutex);
    m_config = std::move(config);
}

// Builds read the message without clearing it, so it applies to later attempts as well.
void FakeAudio::fail_build(std::string message) {
    std::lock_guard lock(m_mutex);
    m_build_error = std::move(message);
}

void FakeAudio::fail_start(std::string message) {
    std::lock_guard lock(m_mutex);
    m_start_error = std::move(message);
}

// The callback runs under the script's lock, which the stream's release also
// takes: no block arrives after a release, as with a real layer.
bool FakeAudio::feed(SampleFormat format, const void* samples, std::size_t count) {
    std::lock_guard lock(m_mutex);
    // The block is untyped, so a format mismatch is refused rather than letting the callback read
    // the samples as the wrong type.
    if (!m_stream || !m_stream->started || m_stream->format != format) {
        return false;
    }
    // Runs on the caller's thread, so the block has been handled by the time feed returns true.
    m_stream->on_data(samples, count);
    return true;
}

// The size counts single samples across channels: four stereo frames make a block of 8.
bool FakeAudio::feed_f32(std::span<const float> block) {
    return feed(SampleFormat::F32, block.data(), block.size());
}

bool FakeAudio::feed_i16(std::span<const std::int16_t> block) {
    return feed(SampleFormat::I16, block.data(), block.size());
}

bool FakeAudio::feed_u16(std::span<const std::uint16_t> block) {
    return feed(SampleFormat::U16, block.data(), block.size());
}

bool FakeAudio::report_stream_error(const std::string& message) {
    std::lock_guard lock(m_mutex);
    if (!m_stream || !m_stream->started) {
        return false;
    }
    // The stream stays started, so blocks can still be fed after an error.
    m_stream->on_error(message);
    return true;
}

int FakeAudio::streams_built() const {
    std::lock_guard lock(m_mutex);
    return m_built;
}

// Equals streams_built once each built stream has been destroyed, which lets a test detect one
// still held.
int FakeAudio::streams_released() const {
    std::lock_guard lock(m_mutex);
    return m_released;
}

bool FakeAudio::stream_running() const {
    std::lock_guard lock(m_mutex);
    return m_stream && m_stream->started;
}

std::optional<StreamConfig> FakeAudio::last_stream_config() const {
    std::lock_guard lock(m_mutex);
    return m_last_config;
}

}  // namespace vyx_stt
