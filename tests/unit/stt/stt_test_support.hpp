#pragma once

// Shared setup of the speech library's tests.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dictation.hpp"
#include "fake_audio_layer.hpp"
#include "test_files.hpp"

namespace stt_test {

using test_support::TempDir;

struct FakeDictation {
    std::shared_ptr<vyx_stt::FakeAudio> audio;
    std::shared_ptr<vyx_stt::Dictation> dictation;
};

[[nodiscard]] FakeDictation make_fake_dictation(const std::filesystem::path& model_dir,
                                                vyx_stt::DictationSettings settings = {});

[[nodiscard]] std::string sha256_hex(std::string_view bytes);

// A spec whose valid model file is exactly `content`.
[[nodiscard]] vyx_stt::ModelSpec spec_for(std::string_view content, std::string url = {});

void write_file(const std::filesystem::path& path, std::string_view content);
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

// Writes `content` as the model and records it as verified.
void install_verified_model(const vyx_stt::Dictation& dictation, std::string_view content);

// Sets the file's modification time (seconds, nanoseconds).
void set_mtime(const std::filesystem::path& path, long seconds, long nanoseconds);

// Polls until `done` holds or the time is up.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace stt_test
