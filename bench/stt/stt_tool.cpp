// bench_stt_tool verify FILE SHA256
// bench_stt_tool download URL MODEL_DIR BYTES SHA256
// bench_stt_tool transcribe MODEL WAV   (16-bit PCM mono WAV)
// bench_stt_tool tiny-model PATH        (the test suite's generated model)
// bench_stt_tool base-sized-model PATH  (random weights, the base model's sizes)
// bench_stt_tool encode MODEL           (best of three encoder passes over 30 s)
// Prints the wall time of the one operation in seconds.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dictation.hpp"
#include "model_files.hpp"
#include "tiny_whisper_model.hpp"
#include "transcription.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int fail(const std::string& message) {
    fmt::print(stderr, "{}\n", message);
    return 1;
}

// The samples and rate of a canonical 16-bit PCM mono WAV file.
bool read_wav(const char* path, vyx_stt::Recording& recording) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) {
        return false;
    }
    std::size_t at = 12;
    std::uint32_t rate = 0;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            std::memcpy(&rate, &bytes[at + 12], 4);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            for (std::size_t i = 0; i < count; ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, &bytes[at + 8 + 2 * i], 2);
                recording.samples.push_back(static_cast<float>(sample) / 32767.0f);
            }
            recording.sample_rate = rate;
            return rate != 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// The encoder dominates a short dictation and is where a BLAS backend would
// help; its work does not depend on the weights' values.
int time_encoder(const char* model) {
    (void)vyx_stt::whisper_library();
    whisper_context* context =
        whisper_init_from_file_with_params_no_state(model, vyx_stt::transcription_context_params());
    if (context == nullptr) {
        return fail("cannot load the model");
    }
    whisper_state* state = whisper_init_state(context);
    const int threads = vyx_stt::transcription_params(vyx_stt::whisper_library()).n_threads;
    std::vector<float> silence(16000 * 30, 0.0f);
    whisper_pcm_to_mel_with_state(context, state, silence.data(), static_cast<int>(silence.size()),
                                  threads);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        if (whisper_encode_with_state(context, state, 0, threads) != 0) {
            return fail("encoder failed");
        }
        best = std::min(best, seconds_since(start));
    }
    whisper_free_state(state);
    whisper_free(context);
    fmt::print("{:.3f}\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "verify" && argc == 4) {
        std::uint64_t bytes = std::filesystem::file_size(argv[2]);
        auto start = Clock::now();
        auto result = vyx_stt::verify_model_file(argv[2], vyx_stt::ModelSpec{"", bytes, argv[3]});
        double took = seconds_since(start);
        if (!result) {
            return fail(result.error());
        }
        fmt::print("{:.3f}\n", took);
        return 0;
    }
    if (mode == "download" && argc == 6) {
        vyx_stt::DictationSettings settings;
        settings.model = vyx_stt::ModelSpec{argv[2], std::strtoull(argv[4], nullptr, 10), argv[5]};
        auto dictation =
            vyx_stt::Dictation::create(argv[3], vyx_stt::make_portaudio_layer(), settings);
        if (!dictation) {
            return fail(dictation.error());
        }
        auto start = Clock::now();
        auto result = (*dictation)->download_default_model([](std::uint64_t) {});
        double took = seconds_since(start);
        if (!result) {
            return fail(result.error());
        }
        fmt::print("{:.3f}\n", took);
        return 0;
    }
    if (mode == "transcribe" && argc == 4) {
        vyx_stt::Recording recording;
        if (!read_wav(argv[3], recording)) {
            return fail("cannot read the WAV file");
        }
        auto start = Clock::now();
        auto text =
            vyx_stt::transcribe_recording(recording, argv[2], std::filesystem::file_size(argv[2]));
        double took = seconds_since(start);
        if (!text) {
            return fail(text.error());
        }
        fmt::print(stderr, "{}\n", *text);
        fmt::print("{:.3f}\n", took);
        return 0;
    }
    if (mode == "encode" && argc == 3) {
        return time_encoder(argv[2]);
    }
    if (mode == "tiny-model" && argc == 3) {
        fmt::print("{}\n", stt_fixtures::write_tiny_whisper_model(argv[2]));
        return 0;
    }
    if (mode == "base-sized-model" && argc == 3) {
        fmt::print("{}\n",
                   stt_fixtures::write_tiny_whisper_model(argv[2], 7, stt_fixtures::base_dims()));
        return 0;
    }
    return fail("usage: bench_stt_tool verify|download|transcribe ...");
}
